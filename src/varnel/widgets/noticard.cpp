/*
 * Runs modal message boxes and reports which standard button was clicked. The four functions at
 * the end hand their title, icon name and buttons to one helper, which builds a dialog on the
 * stack, fills it and runs it. A click goes into `clicked` and, while exec() runs, also through
 * `_answer` into a local of exec(). The icon is no child widget: paintEvent() draws it in the left
 * margin that the constructor reserves.
 */
#include "varnel/widgets/noticard.h"

#include "varnel/platform.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/layout.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace varnel {

Noticard::Noticard()
    : QModernDialog()
{
    buttonBox = new QDialogButtonBox(QDialogButtonBox::No | QDialogButtonBox::Yes);
    clicked = QDialogButtonBox::Cancel;
    // The box emits clicked() before accepted() or rejected(), whatever the order of these
    // connections, so onClicked() has stored the button by the time the dialog closes.
    connect(buttonBox, &QDialogButtonBox::accepted, this, &Noticard::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &Noticard::reject);
    connect(buttonBox, &QDialogButtonBox::clicked, this, &Noticard::onClicked);
    messageLabel = new QLabel(this);
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    icon = QIcon();
    iconSize = QSize(40, 40);
    setLayout(QVBox({messageLabel, buttonBox}, Q_MARGIN_MEDIUM));
    const int titleHeight = titleBar()->height();
    // With the 40 wide icon the content starts at 2 * Q_MARGIN_MEDIUM + 40, just where the painted
    // icon ends. This is worked out once, so whoever changes iconSize later must set the margins
    // again.
    setContentsMargins(2 * Q_MARGIN_MEDIUM + iconSize.width(), titleHeight + Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM,
                       Q_MARGIN_MEDIUM);
    setModal(true);
}

Noticard::~Noticard() = default;

void Noticard::onClicked(QAbstractButton *button)
{
    // A button that is not a standard one gives NoButton here.
    clicked = buttonBox->standardButton(button);
    if (_answer)
        *_answer = int(clicked);
}

int Noticard::exec()
{
    setWindowButtonVisible(WindowButton::Minimize, false);
    setWindowButtonVisible(WindowButton::Maximize, false);
    setWindowButtonVisible(WindowButton::Close, false);
    // The answer lives outside the dialog while it runs: the dialog may be gone when
    // the loop returns (one that deletes itself on close, one that a host or a
    // parent deleted), after a click that did not close it.
    const QPointer<Noticard> self(this);
    // Starts from the last click, also one of an earlier run: after Yes in a first run, Escape in
    // a second returns Yes again.
    int answer = int(clicked);
    // A nested exec() on the same dialog gets its own local; the outer pointer is kept to be put
    // back afterwards.
    int *const outer = std::exchange(_answer, &answer);
    // Picks up a `clicked` that other code set directly, without passing through onClicked().
    const QMetaObject::Connection finished
        = connect(this, &QDialog::finished, this, [this, &answer] { answer = int(clicked); });
    QModernDialog::exec();
    // From here on a deleted dialog's members must not be touched; only the local is left to
    // return.
    if (!self)
        return answer;
    // The lambda holds a reference to `answer`, which ends with this call, so it must not outlive
    // it.
    disconnect(finished);
    _answer = outer;
    return int(clicked);
}

void Noticard::paintEvent(QPaintEvent *event)
{
    QModernDialog::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter.save();
    painter.setPen(Qt::NoPen);
    const qreal titleHeight = titleBar()->height();
    painter.translate(2 * Q_MARGIN_MEDIUM + iconSize.width() / 2.0,
                      2 * Q_MARGIN_MEDIUM + iconSize.height() / 2.0 + titleHeight);
    // For a width of 40 this is -20 from a centre at 2 * Q_MARGIN_MEDIUM + 20, so the icon's left
    // edge lies at 2 * Q_MARGIN_MEDIUM.
    const QPoint topLeft(int(floorDiv(-iconSize.width(), 2)), int(floorDiv(-iconSize.height(), 2)));
    painter.drawPixmap(topLeft, icon.pixmap(iconSize));
    painter.restore();
}

namespace {

QDialogButtonBox::StandardButton runNoticard(const char *title, const QString &iconName,
                                             const QString &message,
                                             QDialogButtonBox::StandardButtons buttons,
                                             QDialogButtonBox::StandardButton defaultButton)
{
    Noticard dialog;
    // The context must equal the one in the callers' QT_TRANSLATE_NOOP marks, or the title stays
    // untranslated.
    dialog.setWindowTitle(QCoreApplication::translate("", title));
    // Drawn in the colour of the dialog's text, on the dialog's background, whatever
    // the palette or sheet sets while the box is up.
    dialog.icon = detail::groundIcon(iconName, &dialog, detail::IconGround::Window);
    dialog.messageLabel->setText(message);
    // Must precede the search for the default button, which finds only buttons already in the box.
    // The constructor's connections are to the box itself and so serve the new buttons too.
    dialog.buttonBox->setStandardButtons(buttons);
    // No stands for "no default at all"; a button that is not shown marks nothing.
    if (defaultButton != QDialogButtonBox::No) {
        if (QPushButton *button = dialog.buttonBox->button(defaultButton))
            button->setDefault(true);
    }
    return QDialogButtonBox::StandardButton(dialog.exec());
}

} // namespace

QDialogButtonBox::StandardButton QNoticard::question(const QString &message,
                                                     QDialogButtonBox::StandardButtons buttons,
                                                     QDialogButtonBox::StandardButton defaultButton)
{
    return runNoticard(QT_TRANSLATE_NOOP("", "Question"), QStringLiteral("questionDialog"), message, buttons,
                       defaultButton);
}

QDialogButtonBox::StandardButton QNoticard::information(const QString &message,
                                                        QDialogButtonBox::StandardButtons buttons,
                                                        QDialogButtonBox::StandardButton defaultButton)
{
    return runNoticard(QT_TRANSLATE_NOOP("", "Information"), QStringLiteral("informationDialog"), message,
                       buttons, defaultButton);
}

QDialogButtonBox::StandardButton QNoticard::warning(const QString &message,
                                                    QDialogButtonBox::StandardButtons buttons,
                                                    QDialogButtonBox::StandardButton defaultButton)
{
    return runNoticard(QT_TRANSLATE_NOOP("", "Warning"), QStringLiteral("warningDialog"), message, buttons,
                       defaultButton);
}

QDialogButtonBox::StandardButton QNoticard::critical(const QString &message,
                                                     QDialogButtonBox::StandardButtons buttons,
                                                     QDialogButtonBox::StandardButton defaultButton)
{
    // Unlike the other three, the icon name does not follow the function's name.
    return runNoticard(QT_TRANSLATE_NOOP("", "Critical"), QStringLiteral("errorDialog"), message, buttons,
                       defaultButton);
}

} // namespace varnel
