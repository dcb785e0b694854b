#pragma once

#include "varnel/global.h"
#include "varnel/widgets/modernwindow.h"

#include <QDialogButtonBox>
#include <QIcon>
#include <QSize>

class QAbstractButton;
class QLabel;

namespace varnel {

/// The library's message box: a frameless modal dialog that paints `icon` in its
/// left margin, below the title bar, beside a message and a row of standard buttons.
///
/// Built by hand it shows No and Yes, no title and no icon. exec() hides the title
/// bar's buttons, runs the dialog and returns the standard button clicked last, or
/// Cancel when none was clicked (Escape or another rejection without a click).
class VARNEL_EXPORT Noticard : public QModernDialog
{
    Q_OBJECT

public:
    Noticard();
    ~Noticard() override;

    /// The button row; the class functions of QNoticard replace its buttons.
    QDialogButtonBox *buttonBox = nullptr;
    /// The button clicked last; never reset, not by exec() either.
    QDialogButtonBox::StandardButton clicked = QDialogButtonBox::Cancel;
    QLabel *messageLabel = nullptr;
    /// Painted at iconSize; an empty icon paints nothing and keeps its margin.
    QIcon icon;
    QSize iconSize = QSize(40, 40);

    /// Hides the title bar's Minimize, Maximize and Close buttons, runs the modal
    /// loop and returns `clicked` as a QDialogButtonBox::StandardButton value (Qt's
    /// dialog code is not used).
    int exec() override;

public Q_SLOTS:
    /// Records the standard button of a click on the button row.
    void onClicked(QAbstractButton *button);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where exec() keeps the answer while the dialog runs.
    int *_answer = nullptr;
};

/// Modal message boxes in one call: each function builds a Noticard without parent,
/// titled with the translation of its kind, with the theme's icon for it (drawn in
/// the dialog's text colour, which reads on its background), runs it and returns the
/// standard button chosen (Cancel when the box was closed without a click).
///
/// `defaultButton` is marked as the dialog's default button, except No, which marks
/// none; a button that is not among `buttons` marks none either.
class VARNEL_EXPORT QNoticard
{
public:
    QNoticard() = delete;

    static QDialogButtonBox::StandardButton
    question(const QString &message,
             QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Yes | QDialogButtonBox::No,
             QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::No);
    static QDialogButtonBox::StandardButton
    information(const QString &message, QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
                QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::No);
    static QDialogButtonBox::StandardButton
    warning(const QString &message, QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
            QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::No);
    static QDialogButtonBox::StandardButton
    critical(const QString &message, QDialogButtonBox::StandardButtons buttons = QDialogButtonBox::Ok,
             QDialogButtonBox::StandardButton defaultButton = QDialogButtonBox::No);
};

} // namespace varnel
