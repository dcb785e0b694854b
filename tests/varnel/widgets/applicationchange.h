#pragma once

// Changes of the application's font and style while widgets live, made as desktops
// hand them to a running application: QApplication::setFont (which Qt posts to the
// windows) or QApplication::setStyle, then, with a sheet, the application sheet
// built again from the new font.

#include "roomystyle.h"
#include "themeswitch.h"

#include <QApplication>
#include <QFont>

// One change, named by a test's row: "larger font" (9 to 14 points), "smaller font"
// (14 to 8), "other family" (the default one to the generic serif, whichever
// fontconfig gives) or "roomier style"; any other name changes nothing. Made, it
// sets the font the widgets are to be built in (and the sheet); it gives the
// application its font, style and sheet back when it goes.
class ApplicationChange
{
public:
    ApplicationChange(const QString &change, bool sheet)
        : _change(change)
        , _sheet(sheet)
        , _font(QApplication::font())
        , _style(QApplication::style()->name())
    {
        QFont before = _font;
        _after = _font;
        if (change == u"larger font") {
            before.setPointSize(9);
            _after.setPointSize(14);
        } else if (change == u"smaller font") {
            before.setPointSize(14);
            _after.setPointSize(8);
        } else if (change == u"other family") {
            _after.setFamilies({QStringLiteral("serif")});
        }
        applyFont(before);
    }

    ~ApplicationChange()
    {
        qApp->setStyleSheet(QString());
        if (QApplication::style()->name() != _style)
            QApplication::setStyle(_style);
        QApplication::setFont(_font);
        QCoreApplication::sendPostedEvents();
    }

    ApplicationChange(const ApplicationChange &) = delete;
    ApplicationChange &operator=(const ApplicationChange &) = delete;

    /// Makes the change.
    void apply()
    {
        if (_change == u"roomier style") {
            QApplication::setStyle(new RoomyStyle);
            QCoreApplication::sendPostedEvents();
            applySheet();
        } else {
            applyFont(_after);
        }
    }

private:
    void applyFont(const QFont &font)
    {
        QApplication::setFont(font);
        // Qt posts the application's font to the windows.
        QCoreApplication::sendPostedEvents();
        applySheet();
    }

    void applySheet()
    {
        if (_sheet)
            qApp->setStyleSheet(applicationSheet(false));
    }

    QString _change;
    bool _sheet;
    QFont _font;
    QString _style;
    QFont _after;
};
