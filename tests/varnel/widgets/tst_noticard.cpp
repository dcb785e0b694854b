/*
 * Drives modal message boxes through their class functions and by hand, and checks what they show,
 * how they paint and which button they return. A running box blocks its caller, so a test that
 * runs one first hands whenModal a callback; the callback inspects the box, clicks and presses
 * keys while the call is still waiting. run picks the class function, answer builds the callback,
 * and Seen carries what the callback read back to the test. The theme and the application's style
 * sheet belong to the whole process, so cleanup resets both.
 */
#include "modalstep.h"
#include "themeswitch.h"

#include "testlimits.h"
#include "varnel/gui/lingua_setup.h"
#include "varnel/gui/theme.h"
#include "varnel/gui/theme_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/noticard.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <memory>
#include <optional>

using namespace varnel;
using Button = QDialogButtonBox::StandardButton;
using Buttons = QDialogButtonBox::StandardButtons;
using WindowButton = QModernTitleBar::WindowButton;

namespace {

// The data tables carry a kind as an int column, and the tests cast it back with Kind(kind) before
// they call run.
enum Kind { Question, Information, Warning, Critical };

// Without buttons the one-argument overload runs, so the class function's own button set applies
// and defaultButton is ignored. The tests still pass No in that case, only to fill the parameter.
Button run(Kind kind, const QString &message, std::optional<Buttons> buttons, Button defaultButton)
{
    switch (kind) {
    case Question:
        return buttons ? QNoticard::question(message, *buttons, defaultButton) : QNoticard::question(message);
    case Information:
        return buttons ? QNoticard::information(message, *buttons, defaultButton)
                       : QNoticard::information(message);
    case Warning:
        return buttons ? QNoticard::warning(message, *buttons, defaultButton) : QNoticard::warning(message);
    case Critical:
        return buttons ? QNoticard::critical(message, *buttons, defaultButton) : QNoticard::critical(message);
    }
    // Reached only with a value outside the four kinds. NoButton is not a result that the table of
    // expected results contains, so such a value shows up as a failed comparison.
    return QDialogButtonBox::NoButton;
}

// What a running message box showed.
struct Seen
{
    QString title;
    QString message;
    Buttons buttons;
    bool hasIcon = false;
    bool titleBarButtonsHidden = false;
    QList<Button> defaults;

    // Has to be called while the box is up: the class functions hand back only a button, so this
    // is the one moment at which a test can reach the dialog itself.
    void read(Noticard *dialog)
    {
        title = dialog->windowTitle();
        message = dialog->messageLabel->text();
        buttons = dialog->buttonBox->standardButtons();
        hasIcon = !dialog->icon.isNull();
        // Starts true and is narrowed by each of the three buttons, so a single one that is not
        // hidden makes it false. isHidden() asks about the button's own hiding and does not depend
        // on the dialog being on screen.
        titleBarButtonsHidden = true;
        for (WindowButton button : {WindowButton::Minimize, WindowButton::Maximize, WindowButton::Close})
            titleBarButtonsHidden &= dialog->titleBar()->windowButton(button)->isHidden();
        // One Seen may serve several runs in turn. The other fields are overwritten, but this list
        // would keep the buttons of the earlier run.
        defaults.clear();
        const QList<QAbstractButton *> all = dialog->buttonBox->buttons();
        for (QAbstractButton *button : all) {
            // The cast holds because the boxes here contain standard buttons only, which
            // QDialogButtonBox makes as QPushButton. isDefault() does not exist on
            // QAbstractButton.
            if (static_cast<QPushButton *>(button)->isDefault())
                defaults << dialog->buttonBox->standardButton(button);
        }
    }
};

// Clicks the named standard buttons in order, then presses Escape if "Escape" ends
// the list.
std::function<void(Noticard *)> answer(Seen *seen, const QList<Button> &clicks, bool escape)
{
    // The Seen is captured by pointer and must outlive the run; the clicks are copied. A QVERIFY
    // that fails in here leaves only this callback, not the test that started the box.
    return [seen, clicks, escape](Noticard *dialog) {
        // Reading comes before the first click, since a click on a button such as Yes ends the
        // box.
        seen->read(dialog);
        for (Button button : clicks) {
            QVERIFY(dialog->buttonBox->button(button));
            dialog->buttonBox->button(button)->click();
        }
        if (escape) {
            // Escape makes sense only if the clicks so far left the box open, as Apply does; a box
            // already closed by a click is reported here.
            QVERIFY(dialog->isVisible());
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    };
}

} // namespace

class TestNoticard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each data row, also after a failed one, so a row that ends in the
    // dark theme does not colour the next.
    void cleanup()
    {
        qApp->setStyleSheet(QString());
        QTheme::instance()->setDark(false);
    }

    void themeSwitchWhileShown_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("iconName");
        QTest::addColumn<QStringList>("before"); // theme steps before the box runs
        QTest::addColumn<QStringList>("after"); // and while it is up
        const QList<std::tuple<Kind, const char *, const char *>> kinds = {
            {Question, "question", "questionDialog"},
            {Information, "information", "informationDialog"},
            {Warning, "warning", "warningDialog"},
            {Critical, "critical", "errorDialog"},
        };
        // Every kind is crossed with every entry of themeSwitches(): three switches, for example,
        // would give 4 * 3 = 12 rows.
        for (const auto &[kind, what, iconName] : kinds) {
            for (const auto &[name, before, after] : themeSwitches()) {
                QTest::addRow("%s, %s", what, name)
                    << int(kind) << QString::fromLatin1(iconName) << before << after;
            }
        }
    }

    // A theme switch while a message box is up ends as a box opened under the new
    // theme: its icon in the colour of the dialog's text, on screen too.
    void themeSwitchWhileShown()
    {
        QFETCH(int, kind);
        QFETCH(QString, iconName);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        // ran is set as the callback's last step. A check that fails inside the callback returns
        // early and leaves it false, which is how the test learns that the pictures are
        // incomplete.
        struct Shown
        {
            bool ran = false;
            QImage icon;
            QImage glyph; // the theme's icon in the dialog's text colour
            QImage image;
        };
        const auto runWith = [kind, iconName](const QStringList &steps) {
            Shown shown;
            whenModal<Noticard>([&shown, steps, iconName](Noticard *dialog) {
                // The box has to be on screen before the theme steps run; otherwise they would act
                // on a box that is still being opened rather than on a shown one.
                QVERIFY(QTest::qWaitForWindowExposed(dialog, testlimits::waitMs));
                runThemeSteps(steps);
                QVERIFY(showsWhatItPaints(dialog));
                shown.icon = dialog->icon.pixmap(dialog->iconSize).toImage();
                shown.glyph = detail::themeIconIn(iconName, dialog->palette().color(QPalette::WindowText))
                                  .pixmap(dialog->iconSize)
                                  .toImage();
                shown.image = dialog->grab().toImage();
                shown.ran = true;
            });
            run(Kind(kind), QStringLiteral("Save the changes?"), std::nullopt, QDialogButtonBox::No);
            return shown;
        };

        runThemeSteps(before);
        const Shown live = runWith(after);
        QVERIFY(live.ran);
        // An empty list of steps leaves the theme where the live run ended, so this box opens
        // directly under the final theme and serves as the reference.
        const Shown fresh = runWith({});
        QVERIFY(fresh.ran);
        QCOMPARE(live.icon, live.glyph);
        QCOMPARE(live.icon, fresh.icon);
        QCOMPARE(live.image, fresh.image);
    }

    void classFunctions_results_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<Buttons>>("buttons");
        QTest::addColumn<QList<Button>>("clicks");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<Buttons>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<Button>("result");

        // An empty optional sends run to the overload without buttons; the "shown" column then
        // states the set which that class function chooses itself.
        const std::optional<Buttons> defaults;
        const Buttons yesNo = QDialogButtonBox::Yes | QDialogButtonBox::No;
        const Buttons ok = QDialogButtonBox::Ok;
        QTest::newRow("question, Yes") << int(Question) << defaults << QList<Button> {QDialogButtonBox::Yes}
                                       << false << yesNo << "Question" << QDialogButtonBox::Yes;
        QTest::newRow("question, No") << int(Question) << defaults << QList<Button> {QDialogButtonBox::No}
                                      << false << yesNo << "Question" << QDialogButtonBox::No;
        // With nothing clicked the result is Cancel, although the box has only Yes and No: that is
        // the value `clicked` holds from the start.
        QTest::newRow("question, Escape") << int(Question) << defaults << QList<Button> {} << true << yesNo
                                          << "Question" << QDialogButtonBox::Cancel;
        QTest::newRow("information, Ok")
            << int(Information) << defaults << QList<Button> {QDialogButtonBox::Ok} << false << ok
            << "Information" << QDialogButtonBox::Ok;
        QTest::newRow("warning, Ok") << int(Warning) << defaults << QList<Button> {QDialogButtonBox::Ok}
                                     << false << ok << "Warning" << QDialogButtonBox::Ok;
        QTest::newRow("critical, Ok") << int(Critical) << defaults << QList<Button> {QDialogButtonBox::Ok}
                                      << false << ok << "Critical" << QDialogButtonBox::Ok;
        QTest::newRow("critical, Escape") << int(Critical) << defaults << QList<Button> {} << true << ok
                                          << "Critical" << QDialogButtonBox::Cancel;
        const std::optional<Buttons> okApply = QDialogButtonBox::Ok | QDialogButtonBox::Apply;
        // Apply neither accepts nor rejects a button box, so the box is still up for Escape. The
        // result is then the last click, Apply, and not Cancel.
        QTest::newRow("Apply stays open, Escape returns it")
            << int(Warning) << okApply << QList<Button> {QDialogButtonBox::Apply} << true << *okApply
            << "Warning" << QDialogButtonBox::Apply;
        QTest::newRow("Apply, then Ok")
            << int(Information) << okApply << QList<Button> {QDialogButtonBox::Apply, QDialogButtonBox::Ok}
            << false << *okApply << "Information" << QDialogButtonBox::Ok;
        const std::optional<Buttons> okCancel = QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
        QTest::newRow("Cancel clicked")
            << int(Question) << okCancel << QList<Button> {QDialogButtonBox::Cancel} << false << *okCancel
            << "Question" << QDialogButtonBox::Cancel;
    }

    void classFunctions_results()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<Buttons>, buttons);
        QFETCH(QList<Button>, clicks);
        QFETCH(bool, escape);
        QFETCH(Buttons, shown);
        QFETCH(QString, title);
        QFETCH(Button, result);

        Seen seen;
        // The callback must be arranged first, because run does not return until the box has been
        // answered.
        whenModal<Noticard>(answer(&seen, clicks, escape));
        QCOMPARE(run(Kind(kind), QStringLiteral("Saved <b>3</b> files."), buttons, QDialogButtonBox::No),
                 result);
        QCOMPARE(seen.title, title);
        QCOMPARE(seen.message, QStringLiteral("Saved <b>3</b> files."));
        QCOMPARE(seen.buttons, shown);
        QVERIFY(seen.hasIcon);
        QVERIFY(seen.titleBarButtonsHidden);
        QVERIFY(!QApplication::activeModalWidget());
    }

    void defaultButton_marking()
    {
        // What Qt's dialog handling marks by itself, with nothing marked beforehand.
        Seen own;
        // Escape ends this run without a click, so `own` records the default marking of a box with
        // the same two buttons and no default asked for. It is the yardstick for question() below
        // and spares the test an assumption about Qt's own choice.
        whenModal<Noticard>(answer(&own, {}, true));
        Noticard byHand;
        byHand.buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No);
        byHand.exec();

        Seen seen;
        whenModal<Noticard>(answer(&seen, {QDialogButtonBox::No}, false));
        QCOMPARE(QNoticard::question(QStringLiteral("Go on?")), QDialogButtonBox::No);
        QCOMPARE(seen.defaults, own.defaults);

        whenModal<Noticard>(answer(&seen, {QDialogButtonBox::Yes}, false));
        QNoticard::question(QStringLiteral("Go on?"), QDialogButtonBox::Yes | QDialogButtonBox::No,
                            QDialogButtonBox::Yes);
        QCOMPARE(seen.defaults, QList<Button> {QDialogButtonBox::Yes});

        // A default that is not among the buttons marks nothing and the box runs.
        whenModal<Noticard>(answer(&seen, {QDialogButtonBox::Ok}, false));
        QCOMPARE(
            QNoticard::information(QStringLiteral("Done."), QDialogButtonBox::Ok, QDialogButtonBox::Apply),
            QDialogButtonBox::Ok);
        QCOMPARE(seen.buttons, Buttons(QDialogButtonBox::Ok));
        QVERIFY(!seen.defaults.contains(QDialogButtonBox::Apply));
    }

    void builtByHand()
    {
        Noticard dialog;
        // The state of a box nobody has configured, which the class functions' results build on:
        // Cancel as the initial `clicked` explains what Escape returns.
        QCOMPARE(dialog.buttonBox->standardButtons(), QDialogButtonBox::No | QDialogButtonBox::Yes);
        QCOMPARE(dialog.clicked, QDialogButtonBox::Cancel);
        QCOMPARE(dialog.windowTitle(), QString());
        QVERIFY(dialog.icon.isNull());
        QCOMPARE(dialog.iconSize, QSize(40, 40));
        QCOMPARE(dialog.messageLabel->alignment(), Qt::AlignLeft | Qt::AlignTop);
        QVERIFY(dialog.isModal());
        const int t = dialog.titleBar()->height();
        // The left margin leaves room for the icon: one margin, the 40 pixels of iconSize and
        // another margin. The top margin starts below the title bar of height t.
        QCOMPARE(dialog.contentsMargins(),
                 QMargins(2 * Q_MARGIN_MEDIUM + 40, t + Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM, Q_MARGIN_MEDIUM));

        Seen seen;
        whenModal<Noticard>(answer(&seen, {}, true));
        QCOMPARE(Button(dialog.exec()), QDialogButtonBox::Cancel);
        QVERIFY(seen.titleBarButtonsHidden);
        QVERIFY(!seen.hasIcon);
        QCOMPARE(seen.title, QString());

        // The last click is never forgotten, not by a later run either.
        whenModal<Noticard>(answer(&seen, {QDialogButtonBox::Yes}, false));
        QCOMPARE(Button(dialog.exec()), QDialogButtonBox::Yes);
        whenModal<Noticard>(answer(&seen, {}, true));
        QCOMPARE(Button(dialog.exec()), QDialogButtonBox::Yes);
    }

    // Qt's exec() deletes a dialog that deletes itself on close before it returns;
    // one whose parent goes while it runs is gone too, and so is one that the host
    // deletes. The last click still comes back, also one that left the box open.
    void deletedWhileRunning_data()
    {
        QTest::addColumn<bool>("deleteOnClose");
        QTest::addColumn<QString>("deletedBy"); // "close", "parent" or "host"
        QTest::addColumn<Button>("click");
        QTest::newRow("deletes itself on close") << true << "close" << QDialogButtonBox::Yes;
        QTest::newRow("taken along by its parent") << false << "parent" << QDialogButtonBox::Yes;
        QTest::newRow("Apply, then its parent goes") << false << "parent" << QDialogButtonBox::Apply;
        QTest::newRow("Discard, then the host deletes it") << false << "host" << QDialogButtonBox::Discard;
        QTest::newRow("Help, then the host deletes it on close") << true << "host" << QDialogButtonBox::Help;
    }

    void deletedWhileRunning()
    {
        QFETCH(bool, deleteOnClose);
        QFETCH(QString, deletedBy);
        QFETCH(Button, click);
        auto parent = std::make_unique<QWidget>();
        auto *dialog = new Noticard;
        dialog->buttonBox->setStandardButtons(QDialogButtonBox::Yes | QDialogButtonBox::No
                                              | QDialogButtonBox::Apply | QDialogButtonBox::Discard
                                              | QDialogButtonBox::Help);
        // The window flags are passed along because setParent() with a parent alone would turn the
        // dialog into a child widget inside it.
        dialog->setParent(parent.get(), dialog->windowFlags());
        dialog->setAttribute(Qt::WA_DeleteOnClose, deleteOnClose);
        const QPointer<Noticard> alive(dialog);
        // In the "close" row neither branch applies and the click alone ends the box. In the other
        // rows the dialog is destroyed in here, while exec() is still on the stack.
        whenModal<Noticard>([&](Noticard *running) {
            running->buttonBox->button(click)->click();
            if (deletedBy == QLatin1String("parent"))
                parent.reset();
            else if (deletedBy == QLatin1String("host"))
                delete running;
        });
        // The dialog is gone once exec() returns, so from here on only the QPointer may be looked
        // at.
        QCOMPARE(Button(dialog->exec()), click);
        QVERIFY(!alive);
    }

    void icon_isPaintedBesideTheMessage()
    {
        Noticard dialog;
        dialog.messageLabel->setText(QStringLiteral("A message"));
        dialog.resize(320, 160);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        const int t = dialog.titleBar()->height();
        const int m = Q_MARGIN_MEDIUM;
        // The message starts level with the icon's top, M to its right.
        QCOMPARE(dialog.messageLabel->geometry().topLeft(), QPoint(3 * m + 40, t + 2 * m));

        // The icon's square has its corner at (2 * m, t + 2 * m) and is 40 wide, so adding 20 both
        // ways gives its middle.
        const QPoint inside(2 * m + 20, t + 2 * m + 20);
        // Taken before an icon is set, to prove that the red found later comes from the icon and
        // not from the background.
        const QColor background = dialog.grab().toImage().pixelColor(inside);
        QPixmap red(40, 40);
        red.fill(Qt::red);
        dialog.icon = QIcon(red);
        // grab() renders the dialog anew, so the icon just assigned is painted without asking for
        // an update. Offsets 0 and 39 are the square's first and last pixels; 41 to the right and
        // 2 above lie outside it.
        const QImage painted = dialog.grab().toImage();
        QCOMPARE(painted.pixelColor(inside), QColor(Qt::red));
        QCOMPARE(painted.pixelColor(2 * m, t + 2 * m), QColor(Qt::red));
        QCOMPARE(painted.pixelColor(2 * m + 39, t + 2 * m + 39), QColor(Qt::red));
        QVERIFY(painted.pixelColor(2 * m + 41, t + 2 * m + 20) != QColor(Qt::red));
        QVERIFY(painted.pixelColor(2 * m + 20, t + 2 * m - 2) != QColor(Qt::red));
        QVERIFY(background != QColor(Qt::red));
    }

    void titles_areTranslated()
    {
        std::unique_ptr<QTranslator> translator = varnelTranslator(QLocale(QLocale::Chinese, QLocale::China));
        QVERIFY(translator);
        QVERIFY(QCoreApplication::installTranslator(translator.get()));
        Seen seen;
        whenModal<Noticard>(answer(&seen, {}, true));
        QNoticard::question(QStringLiteral("?"));
        // The title was read while the box was up, so the translator can go before the comparison,
        // which would leave the function early on failure.
        QCoreApplication::removeTranslator(translator.get());
        QCOMPARE(seen.title, QString::fromUtf8("询问"));
    }

    void nullMessage_leavesTheLabelEmpty()
    {
        Seen seen;
        whenModal<Noticard>(answer(&seen, {QDialogButtonBox::Ok}, false));
        // A null string is passed; the comparison below accepts a null or an empty label text, as
        // QString treats the two as equal.
        QCOMPARE(QNoticard::warning(QString()), QDialogButtonBox::Ok);
        QCOMPARE(seen.message, QString());
    }
};

// QTEST_MAIN supplies main() with an application object, which widgets need. The moc output is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestNoticard)
#include "tst_noticard.moc"
