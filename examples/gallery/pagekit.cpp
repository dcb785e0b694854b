/*
 * Builds a heading label and a theme switch for gallery pages; the switch sets the QTheme
 * singleton and follows its changes.
 */
#include "pagekit.h"

#include "varnel/gui/theme.h"
#include "varnel/widgets/gadgetkey.h"

#include <QLabel>

using namespace varnel;

QLabel *pageHeading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("role", QStringLiteral("heading"));
    return label;
}

QGadgetkey *darkThemeToggle()
{
    auto *dark
        = new QGadgetkey(QStringLiteral("Dark theme"), QIcon(), QStringLiteral("Switch light and dark"), true,
                         QTheme::instance()->isDark(), {}, [](bool on) { QTheme::instance()->setDark(on); });
    dark->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // With the button as context, the connection ends when the button is destroyed.
    QObject::connect(QTheme::instance(), &QTheme::changed, dark,
                     [dark] { dark->setChecked(QTheme::instance()->isDark()); });
    return dark;
}
