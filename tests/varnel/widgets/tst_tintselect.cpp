/*
 * Tests a colour button by setting its colour directly and by driving the modal QColorDialog it
 * opens. Opening the dialog blocks until it closes, so each dialog test first queues a zero-delay
 * timer, whose callback runs inside the dialog's event loop and answers the dialog or deletes the
 * button. The effect is then read from the stored colour, the icon and the colorChanged signals.
 */
#include "varnel/widgets/tintselect.h"

#include <QApplication>
#include <QColorDialog>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace varnel;

namespace {

// Samples the top-left pixel only, which is enough while the swatch is one flat colour. The icon
// must not be null, or there is no pixel to read.
QColor iconColour(const QAbstractButton &button)
{
    const QIcon icon = button.icon();
    return icon.pixmap(button.iconSize()).toImage().pixelColor(0, 0);
}

// Answers the modal colour dialog once it is open: `answer` gets the dialog and
// returns whether to accept it. Records the colour the dialog started from.
struct DialogDriver
{
    QColor initial;
    bool opened = false;

    // Call this before opening the dialog, since the opening call returns only after the dialog
    // has closed. The timer keeps a copy of `answer` but a plain `this`, so the driver must
    // outlive the polling.
    void arm(std::function<bool(QColorDialog *)> answer)
    {
        QTimer::singleShot(0, [this, answer] { poll(answer); });
    }

    void poll(const std::function<bool(QColorDialog *)> &answer)
    {
        auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (!dialog) {
            QTimer::singleShot(10, [this, answer] { poll(answer); });
            return;
        }
        opened = true;
        // Read before `answer` runs, because the answer may set another current colour.
        initial = dialog->currentColor();
        if (answer(dialog))
            dialog->accept();
        else
            dialog->reject();
    }
};

} // namespace

class TestTintselect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithoutColour();
    void setColorEmitsBeforeTheSwatchChanges();
    void sameColourChangesNothing();
    void swatchFollowsTheIconSizeAtTheNextChange();
    void dialogCancelChangesNothing();
    void dialogAcceptWithAlpha();
    void dialogChoosingTheCurrentColourEmitsNothing();
    void buttonDeletedWhileTheDialogRuns();
};

void TestTintselect::startsWithoutColour()
{
    QTintselect button;
    QVERIFY(!button.color().isValid());
    QVERIFY(button.icon().isNull());
    QVERIFY(button.text().isEmpty());
    QVERIFY(!button.parent());
    QVERIFY(button.toolTipFilter());
}

void TestTintselect::setColorEmitsBeforeTheSwatchChanges()
{
    QTintselect button;
    QList<QColor> seenColour;
    QList<bool> iconWasNull;
    QObject::connect(&button, &QTintselect::colorChanged, &button, [&](const QColor &colour) {
        // Each signal appends two colours, the one carried and the one stored, so a single
        // emission gives exactly two entries and proves the button was updated first.
        seenColour << colour << button.color();
        iconWasNull << button.icon().isNull();
    });
    button.setColor(QColor(10, 20, 30));
    QCOMPARE(seenColour, (QList<QColor> {QColor(10, 20, 30), QColor(10, 20, 30)}));
    QCOMPARE(iconWasNull, QList<bool> {true}); // the old (no) icon while the signal runs
    QCOMPARE(button.icon().availableSizes().value(0), button.iconSize());
    QCOMPARE(iconColour(button), QColor(10, 20, 30));

    // An invalid colour after a valid one is a change like any other.
    QSignalSpy spy(&button, &QTintselect::colorChanged);
    button.setColor(QColor());
    QCOMPARE(spy.size(), 1);
    QVERIFY(!button.color().isValid());
}

void TestTintselect::sameColourChangesNothing()
{
    QTintselect button;
    button.setColor(Qt::blue);
    // The cache key changes when an icon is rebuilt, even to identical pixels, so it catches a
    // redraw that comparing colours would miss.
    const qint64 key = button.icon().cacheKey();
    QSignalSpy spy(&button, &QTintselect::colorChanged);
    button.setColor(QColor(Qt::blue));
    QCOMPARE(spy.size(), 0);
    QCOMPARE(button.icon().cacheKey(), key);
}

void TestTintselect::swatchFollowsTheIconSizeAtTheNextChange()
{
    QTintselect button;
    button.setIconSize(QSize(10, 10));
    button.setColor(Qt::green);
    button.setIconSize(QSize(20, 12));
    QCOMPARE(button.icon().availableSizes().value(0), QSize(10, 10));
    // A different colour is needed here: setting green again would count as no change and leave
    // the 10x10 swatch in place.
    button.setColor(Qt::yellow);
    QCOMPARE(button.icon().availableSizes().value(0), QSize(20, 12));
}

void TestTintselect::dialogCancelChangesNothing()
{
    QTintselect button;
    button.show();
    QSignalSpy spy(&button, &QTintselect::colorChanged);
    DialogDriver driver;
    driver.arm([](QColorDialog *dialog) {
        // Picking red before rejecting shows that a choice made in the dialog is dropped on
        // cancel.
        dialog->setCurrentColor(Qt::red);
        return false;
    });
    button.click(); // opens the dialog from the current, invalid colour
    QVERIFY(driver.opened);
    QCOMPARE(spy.size(), 0);
    QVERIFY(!button.color().isValid());
    QVERIFY(button.icon().isNull());
}

void TestTintselect::dialogAcceptWithAlpha()
{
    QTintselect button;
    button.setColor(QColor(1, 2, 3));
    QSignalSpy spy(&button, &QTintselect::colorChanged);
    DialogDriver driver;
    const QColor chosen(200, 100, 50, 128);
    driver.arm([chosen](QColorDialog *dialog) {
        // A dialog without the alpha option is rejected, which then fails the signal count below.
        if (!dialog->testOption(QColorDialog::ShowAlphaChannel))
            return false;
        dialog->setCurrentColor(chosen);
        return true;
    });
    button.openDialog();
    QCOMPARE(driver.initial, QColor(1, 2, 3));
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).value<QColor>(), chosen);
    QCOMPARE(button.color(), chosen);
    // For example, red 200 at alpha 128 is stored as 200 * 128 / 255, about 100, and comes back as
    // 199.
    const QColor swatch = iconColour(button); // through premultiplied alpha: off by one at most
    QCOMPARE(swatch.alpha(), 128);
    QVERIFY(qAbs(swatch.red() - 200) <= 1 && qAbs(swatch.green() - 100) <= 1
            && qAbs(swatch.blue() - 50) <= 1);
}

void TestTintselect::dialogChoosingTheCurrentColourEmitsNothing()
{
    QTintselect button;
    button.setColor(QColor(5, 6, 7));
    QSignalSpy spy(&button, &QTintselect::colorChanged);
    DialogDriver driver;
    driver.arm([](QColorDialog *) { return true; });
    button.openDialog();
    // Without this check, a dialog that never opened would also give zero signals.
    QVERIFY(driver.opened);
    QCOMPARE(spy.size(), 0);
}

void TestTintselect::buttonDeletedWhileTheDialogRuns()
{
    // The host closes the window holding the button while the user is still choosing.
    auto *button = new QTintselect;
    const QPointer<QTintselect> buttonAlive(button);
    QPointer<QColorDialog> dialogAlive;
    QTimer::singleShot(0, button, [&] {
        dialogAlive = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
        if (dialogAlive)
            dialogAlive->setCurrentColor(Qt::red);
        delete button;
    });
    // The timer deletes the button while this call is still on the stack, so openDialog must
    // return without touching its object. Afterwards `button` dangles and only the QPointer may be
    // asked.
    button->openDialog();
    QVERIFY(!buttonAlive);
    QVERIFY(!dialogAlive);
}

QTEST_MAIN(TestTintselect)
#include "tst_tintselect.moc"
