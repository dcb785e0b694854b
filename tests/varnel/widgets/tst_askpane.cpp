/*
 * Drives the input dialogs behind QAskpane's class functions, and BaseAskpane itself, the way a
 * user or a host program would, and checks what they return. Those calls block in a modal loop, so
 * a test first hands a callback to whenModal and then makes the call; the callback runs inside the
 * loop. Usually that callback comes from play(), which fills a Seen record with the dialog's state
 * and then carries out a list of text steps. Once the call returns, the test compares Seen and the
 * returned pair with the expected values. Seen and the other captured locals must therefore
 * outlive the blocking call.
 */
#include "modalstep.h"

#include "testlimits.h"
#include "varnel/widgets/askpane.h"
#include "varnel/widgets/fieldrix.h"
#include "varnel/widgets/layout.h"

#include <QAbstractButton>
#include <QDoubleValidator>
#include <QIntValidator>
#include <QLayout>
#include <QRegularExpressionValidator>
#include <QTest>

#include <limits>
#include <optional>
#include <tuple>

using namespace varnel;
using WindowButton = QModernTitleBar::WindowButton;

namespace {

// What a running input dialog showed.
struct Seen
{
    // Stays false when the script did not run, so a test that checks it cannot pass on the
    // defaults of the other fields.
    bool opened = false;
    QString title;
    QString initialText;
    // Turns null once the validator is destroyed. After the call it can still be compared with a
    // validator the caller owns, and it shows whether one owned by the dialog has gone.
    QPointer<const QValidator> validator;
    bool titleBarButtonsHidden = false;
    // Whether the dialog was still open after each "enter", and the text it then held.
    QList<bool> openAfterEnter;
    // Runs parallel to openAfterEnter. Keys go through the edit's validator, so this text can be
    // shorter than what was typed.
    QStringList textAfterEnter;
};

// Key by key; a character beyond ASCII comes as the text of a key that Qt does not
// name, as a keyboard layout of its script sends it.
void typeKeys(QWidget *widget, const QString &text)
{
    // Each character is an event of its own, so the validator can refuse one and keep the rest:
    // "1.234" with two decimals allowed leaves "1.23". Setting the whole text at once would not
    // exercise that.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// The default locale for a scope.
class DefaultLocale
{
public:
    // The member _saved is constructed before this body runs, and a default-constructed QLocale is
    // the default locale of that moment. Assigning it in the body after setDefault() would save
    // the new locale instead of the old one.
    explicit DefaultLocale(const QLocale &locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(_saved); }
    // A copy would restore the saved locale a second time, at the end of its own life, possibly in
    // the middle of another scope.
    DefaultLocale(const DefaultLocale &) = delete;
    DefaultLocale &operator=(const DefaultLocale &) = delete;

private:
    QLocale _saved;
};

// Plays a script on the dialog: "type:TEXT" types, "enter" presses Return,
// "escape" presses Escape, "force:TEXT" sets the text and accepts from the program.
std::function<void(BaseAskpane *)> play(Seen *seen, const QStringList &script)
{
    // The script is captured by value, but `seen` is a plain pointer into the test's frame.
    // Calling the returned function again overwrites the single fields and appends to the two
    // lists.
    return [seen, script](BaseAskpane *dialog) {
        // The state is taken before the first step, because typing changes the text and an
        // accepting or rejecting step hides the dialog.
        seen->opened = true;
        seen->title = dialog->windowTitle();
        seen->initialText = dialog->edit->text();
        seen->validator = dialog->edit->validator();
        // Starts true and is cleared by the first button that is not hidden, so it holds only if
        // all three are.
        seen->titleBarButtonsHidden = true;
        for (WindowButton button : {WindowButton::Minimize, WindowButton::Maximize, WindowButton::Close})
            seen->titleBarButtonsHidden &= dialog->titleBar()->windowButton(button)->isHidden();
        for (const QString &step : script) {
            if (step == QLatin1String("enter")) {
                QTest::keyClick(dialog->edit, Qt::Key_Return);
                // Accepting hides the dialog, but the modal call has not returned while this
                // script runs, so the dialog and its edit can still be read here.
                seen->openAfterEnter << dialog->isVisible();
                seen->textAfterEnter << dialog->edit->text();
            } else if (step == QLatin1String("escape")) {
                QTest::keyClick(dialog->edit, Qt::Key_Escape);
            } else if (step.startsWith(QLatin1String("type:"))) {
                typeKeys(dialog->edit, step.mid(5));
            } else if (step.startsWith(QLatin1String("force:"))) {
                // setText() does not ask the validator, so this is how text that could not be
                // typed, such as "twelve" in a number dialog, reaches the conversion after
                // accept().
                dialog->edit->setText(step.mid(6));
                dialog->accept();
            }
        }
    };
}

// Deletes the running modal dialog from a timer inside its loop, as a host that shuts
// down does, at once or with deleteLater().
void deleteRunningDialog(bool later)
{
    // Must be called before the dialog is opened, since the call that opens it blocks. The lambda
    // holds no reference to this function's frame, which is gone by the time it runs.
    modalstep::whenModalWidget([later](QWidget *dialog) {
        if (!later) {
            // The dialog dies while its own modal loop is still on the stack, so the code that
            // started the loop must not touch it afterwards.
            delete dialog;
            return true;
        }
        // The dialog goes once control is back in the event loop. The timer below has the dialog
        // as its context object, so a deletion that does come cancels it and the cast pointer is
        // not used after that.
        dialog->deleteLater();
        // Should the deletion never come, the loop still ends.
        QTimer::singleShot(testlimits::waitMs, dialog,
                           [dialog] { static_cast<QDialog *>(dialog)->reject(); });
        return true;
    });
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named like a test plus "_data" supplies its
// rows. Each QFETCH must name a column of that slot, with the same type.
class TestAskpane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void getText_data()
    {
        // `text` is what the caller passes and `shownText` what the edit holds at first.
        // `openAfterEnter` has one entry for each "enter" in the script: the first row presses it
        // on an empty edit (true), then after typing "x" (false).
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QList<bool>>("openAfterEnter");

        QTest::newRow("empty stays open, a letter accepts")
            << "Name" << QString() << QStringList {"enter", "type:x", "enter"} << ""
            << "x" << true << QList<bool> {true, false};
        // Cancelling gives a null string, not the text passed in, so a caller can tell it from an
        // answer.
        QTest::newRow("escape") << "Name"
                                << "old" << QStringList {"escape"} << "old" << QString() << false
                                << QList<bool> {};
        // Blanks around the text must survive both being shown and being returned; the row on
        // blanks alone shows that two spaces also count as an answer.
        QTest::newRow("first text, untrimmed") << QString() << " a " << QStringList {"enter"} << " a "
                                               << " a " << true << QList<bool> {false};
        QTest::newRow("empty first text") << ""
                                          << "" << QStringList {"type:b", "enter"} << ""
                                          << "b" << true << QList<bool> {false};
        QTest::newRow("blanks pass") << "Name" << QString() << QStringList {"type:  ", "enter"} << ""
                                     << "  " << true << QList<bool> {false};
    }

    void getText()
    {
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QStringList, script);
        QFETCH(QString, shownText);
        QFETCH(QString, result);
        QFETCH(bool, accepted);
        QFETCH(QList<bool>, openAfterEnter);

        Seen seen;
        whenModal<BaseAskpane>(play(&seen, script));
        QWidget anyParent;
        const auto [answer, ok] = QAskpane::getText(&anyParent, title, text);
        QVERIFY(seen.opened);
        QCOMPARE(seen.title, title.isNull() ? QString() : title);
        QCOMPARE(seen.initialText, shownText);
        QVERIFY(!seen.validator);
        QVERIFY(seen.titleBarButtonsHidden);
        QCOMPARE(seen.openAfterEnter, openAfterEnter);
        QCOMPARE(answer, result);
        // QString's comparison treats null and empty as equal, so the line above would let an
        // empty string pass where null is promised.
        QCOMPARE(answer.isNull(), result.isNull());
        QCOMPARE(ok, accepted);
    }

    void getText_withValidator()
    {
        // "4" alone is an unfinished match that the edit keeps but does not accept, while "42" is
        // complete. The validator lives on this stack frame, so the pointer in Seen is still set
        // after the dialog has closed.
        QRegularExpressionValidator digits(QRegularExpression(QStringLiteral("[0-9]{2}")));
        Seen seen;
        whenModal<BaseAskpane>(play(&seen, {"type:4", "enter", "type:2", "enter"}));
        const auto [answer, ok]
            = QAskpane::getText(nullptr, QStringLiteral("Two digits"), QString(), &digits);
        QCOMPARE(seen.validator.data(), &digits);
        // Return does nothing while the text is not acceptable yet.
        QCOMPARE(seen.openAfterEnter, QList<bool>({true, false}));
        QCOMPARE(answer, QStringLiteral("42"));
        QVERIFY(ok);
    }

    void getInt_data()
    {
        QTest::addColumn<std::optional<int>>("value");
        QTest::addColumn<int>("min");
        QTest::addColumn<int>("max");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<std::optional<int>>("result");
        QTest::addColumn<bool>("accepted");

        // An empty optional stands for "no first value" in the `value` column and for "no answer"
        // in `result`.
        const std::optional<int> none;
        const int lo = std::numeric_limits<int>::min();
        const int hi = std::numeric_limits<int>::max();
        QTest::newRow("typed negative")
            << none << lo << hi << QStringList {"type:-12", "enter"} << "" << std::optional<int>(-12) << true;
        QTest::newRow("first value") << std::optional<int>(5) << lo << hi << QStringList {"enter"} << "5"
                                     << std::optional<int>(5) << true;
        QTest::newRow("cancelled with a value")
            << std::optional<int>(5) << lo << hi << QStringList {"escape"} << "5" << none << false;
        QTest::newRow("lone minus waits")
            << none << lo << hi << QStringList {"type:-", "enter", "escape"} << "" << none << false;
        // Both digits can be typed although 11 lies outside 0 to 10, since an integer validator
        // lets an unfinished number stand. Return must not accept it; were it accepted, the answer
        // would be 11 instead of none.
        QTest::newRow("above the range waits")
            << none << 0 << 10 << QStringList {"type:11", "enter", "escape"} << "" << none << false;
        // The forced text gets past the validator, so the dialog is accepted, yet the function
        // must report failure because the text is no number.
        QTest::newRow("not a number")
            << none << lo << hi << QStringList {"force:twelve"} << "" << none << false;
        // The lowest int is the awkward bound, because its magnitude does not fit a positive int.
        // It must survive the way to text and back.
        QTest::newRow("range bounds") << std::optional<int>(lo) << lo << hi << QStringList {"enter"}
                                      << "-2147483648" << std::optional<int>(lo) << true;
    }

    void getInt()
    {
        QFETCH(std::optional<int>, value);
        QFETCH(int, min);
        QFETCH(int, max);
        QFETCH(QStringList, script);
        QFETCH(QString, shownText);
        QFETCH(std::optional<int>, result);
        QFETCH(bool, accepted);

        Seen seen;
        whenModal<BaseAskpane>(play(&seen, script));
        const auto [answer, ok] = QAskpane::getInt(nullptr, QStringLiteral("Count"), value, min, max);
        QCOMPARE(seen.initialText, shownText);
        QCOMPARE(answer, result);
        QCOMPARE(ok, accepted);
    }

    void getDouble_data()
    {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("shownText");
        QTest::addColumn<std::optional<double>>("result");
        QTest::addColumn<bool>("accepted");

        const std::optional<double> none;
        QTest::newRow("whole value shows as float") << std::optional<double>(3) << QStringList {"enter"}
                                                    << "3.0" << std::optional<double>(3.0) << true;
        // Unlike getInt, a cancelled getDouble hands back the value it was given, so only the flag
        // tells the caller that nothing was confirmed.
        QTest::newRow("cancelled returns the value") << std::optional<double>(3) << QStringList {"escape"}
                                                     << "3.0" << std::optional<double>(3.0) << false;
        QTest::newRow("cancelled without a value") << none << QStringList {"escape"} << "" << none << false;
        QTest::newRow("typed") << none << QStringList {"type:-2.5", "enter"} << ""
                               << std::optional<double>(-2.5) << true;
        // The default is two decimals: the key "4" is dropped and Return accepts the remaining
        // "1.23".
        QTest::newRow("third decimal refused")
            << none << QStringList {"type:1.234", "enter"} << "" << std::optional<double>(1.23) << true;
        QTest::newRow("large value in exponent form") << std::optional<double>(1e16) << QStringList {"escape"}
                                                      << "1e+16" << std::optional<double>(1e16) << false;
        // Accepting text that is not a number gives none, even with a first value of 3; falling
        // back to that value is kept for a cancelled dialog.
        QTest::newRow("not a number, not the value")
            << std::optional<double>(3) << QStringList {"force:abc"} << "3.0" << none << false;
    }

    void getDouble()
    {
        QFETCH(std::optional<double>, value);
        QFETCH(QStringList, script);
        QFETCH(QString, shownText);
        QFETCH(std::optional<double>, result);
        QFETCH(bool, accepted);

        Seen seen;
        whenModal<BaseAskpane>(play(&seen, script));
        const auto [answer, ok] = QAskpane::getDouble(nullptr, QStringLiteral("Ratio"), value);
        QCOMPARE(seen.initialText, shownText);
        QCOMPARE(answer, result);
        QCOMPARE(ok, accepted);
    }

    // The class functions return as for a rejected dialog.
    void runningDialogDeleted_data()
    {
        // Each function runs with both ways of deletion, as an immediate delete and a deferred one
        // end the modal loop at different moments.
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("later");
        for (const char *function : {"getText", "getInt", "getDouble"}) {
            QTest::addRow("%s, deleteLater", function) << QString::fromLatin1(function) << true;
            QTest::addRow("%s, delete", function) << QString::fromLatin1(function) << false;
        }
    }

    void runningDialogDeleted()
    {
        QFETCH(QString, function);
        QFETCH(bool, later);
        // Arranged first, because the calls below return only after the deletion has ended their
        // loop.
        deleteRunningDialog(later);
        if (function == QLatin1String("getText")) {
            const auto [answer, ok] = QAskpane::getText(nullptr, QString(), QStringLiteral("old"));
            QVERIFY(answer.isNull());
            QVERIFY(!ok);
        } else if (function == QLatin1String("getInt")) {
            const auto [answer, ok] = QAskpane::getInt(nullptr, QString(), 5);
            QVERIFY(!answer.has_value());
            QVERIFY(!ok);
        } else {
            const auto [answer, ok] = QAskpane::getDouble(nullptr, QString(), 3);
            // Rejection means the given value here, 3.0, whereas the text is null and the integer
            // none.
            QCOMPARE(answer, std::optional<double>(3.0));
            QVERIFY(!ok);
        }
        QVERIFY(!QApplication::activeModalWidget());
        // This looks at the whole process, so a top-level widget left alive by an earlier test
        // fails it too.
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
    }

    void validators_defaultsAndOwnership()
    {
        struct Read
        {
            // These four start at values other than the expected ones, so the comparisons fail if
            // the callback did not run.
            double bottom = 0, top = 0;
            int decimals = 0;
            QDoubleValidator::Notation notation = QDoubleValidator::ScientificNotation;
            QLocale locale;
            QPointer<const QValidator> validator;
        } read;
        whenModal<BaseAskpane>([&read](BaseAskpane *dialog) {
            auto *validator = qobject_cast<const QDoubleValidator *>(dialog->edit->validator());
            QVERIFY(validator);
            // Copied while the dialog runs, since the validator no longer exists when getDouble
            // returns.
            read = {validator->bottom(),   validator->top(),    validator->decimals(),
                    validator->notation(), validator->locale(), validator};
        });
        QAskpane::getDouble(nullptr, QString());
        QCOMPARE(read.bottom, -1e100);
        QCOMPARE(read.top, 1e100);
        QCOMPARE(read.decimals, 2);
        QCOMPARE(read.notation, QDoubleValidator::StandardNotation);
        QCOMPARE(read.locale, QLocale::c());
        // It went with the dialog.
        QVERIFY(!read.validator);

        QPointer<const QIntValidator> intValidator;
        int bottom = 0;
        int top = 0;
        whenModal<BaseAskpane>([&](BaseAskpane *dialog) {
            intValidator = qobject_cast<const QIntValidator *>(dialog->edit->validator());
            QVERIFY(intValidator);
            QCOMPARE(intValidator->parent(), dialog);
            bottom = intValidator->bottom();
            top = intValidator->top();
        });
        QWidget parent;
        QAskpane::getInt(&parent, QString());
        // Also with a parent, it belongs to the dialog and went with it.
        QVERIFY(!intValidator);
        // A validator parented to the host's widget would outlive the dialog and pile up with
        // every call.
        QVERIFY(parent.findChildren<QValidator *>().isEmpty());
        QCOMPARE(bottom, std::numeric_limits<int>::min());
        QCOMPARE(top, std::numeric_limits<int>::max());
    }

    // The host deletes the parent it gave (a window closed by a timer) while the
    // dialog runs: the range still holds.
    void rangeHoldsWhenTheParentGoes_data()
    {
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("inRange");
        // 5000 lies outside the range of -100 to 100 and 12 outside -10 to 10, so Return must
        // leave the dialog open; 42 and 2.5 are then accepted.
        QTest::newRow("getInt") << true << "5000"
                                << "42";
        QTest::newRow("getDouble") << false << "12"
                                   << "2.5";
    }

    void rangeHoldsWhenTheParentGoes()
    {
        QFETCH(bool, integer);
        QFETCH(QString, typed);
        QFETCH(QString, inRange);
        auto parent = std::make_unique<QWidget>();
        Seen seen;
        const auto typeAfterTheParentWent = [&](BaseAskpane *dialog) {
            // Destroys the parent while the modal call that received it is still running. The
            // script goes on using the dialog, so the dialog must outlive its parent, and so must
            // the validator that keeps the range.
            parent.reset();
            play(&seen, {QStringLiteral("type:") + typed, QStringLiteral("enter")})(dialog);
            QCOMPARE(seen.openAfterEnter, QList<bool> {true});
            // Starts the second entry from an empty edit; otherwise the new digits would be added
            // to the refused number.
            dialog->edit->clear();
            play(&seen, {QStringLiteral("type:") + inRange, QStringLiteral("enter")})(dialog);
        };
        whenModal<BaseAskpane>(typeAfterTheParentWent);
        if (integer) {
            const auto [answer, ok] = QAskpane::getInt(parent.get(), QString(), std::nullopt, -100, 100);
            QCOMPARE(answer, std::optional<int>(42));
            QVERIFY(ok);
        } else {
            const auto [answer, ok] = QAskpane::getDouble(parent.get(), QString(), std::nullopt, -10, 10);
            QCOMPARE(answer, std::optional<double>(2.5));
            QVERIFY(ok);
        }
        // Shows that the callback ran and the parent really went during the call.
        QVERIFY(!parent);
    }

    // The user types a number as some locale writes it and presses Return: the dialog
    // returns that number, read as the C locale or the user's locale writes it, or it
    // stays open; never another number. Text that the two locales read as different
    // numbers stays open.
    void numbersAsTyped_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown"); // after Return; where it differs, keys were refused
        QTest::addColumn<std::optional<double>>("result"); // none: the dialog stays open

        const std::optional<double> open;
        // The order matters: `results` and `shown` are read by the index in this list, so a new
        // locale needs an entry in every row's results and in each non-empty `shown`.
        const QStringList locales {"C", "de_DE", "fr_FR", "tr_TR", "ar_EG"};
        const QString arabicOneAndHalf = QStringLiteral("١٫٥");
        const QString arabicMinusQuarter = QStringLiteral("-٠٫٢٥");
        const QString arabicTwelve = QStringLiteral("١٢");
        struct Row
        {
            QString typed;
            QList<std::optional<double>> results; // by locale, in the order above
            QStringList shown; // by locale; empty: the text typed
        };
        // Take "1.000": the C locale reads 1 and de_DE reads 1000, so de_DE stays open, while
        // fr_FR does not group with a point and takes 1. With "1,000" it is the other way round: C
        // reads 1000 and de_DE reads 1, so that stays open as well.
        const QList<Row> doubles {
            {"1,5", {open, 1.5, 1.5, 1.5, open}, {}},
            {"-0,25", {open, -0.25, -0.25, -0.25, open}, {}},
            // Two decimals: the third zero is refused where only the C locale reads it.
            {"1.000", {1.0, open, 1.0, open, 1.0}, {"1.00", "1.000", "1.00", "1.000", "1.00"}},
            {"1,000", {1000.0, open, open, open, 1000.0}, {}},
            {"1,000.5", {1000.5, 1000.5, 1000.5, 1000.5, 1000.5}, {}},
            {arabicOneAndHalf, {open, open, open, open, 1.5}, {"", "", "", "", arabicOneAndHalf}},
            {arabicMinusQuarter, {open, open, open, open, -0.25}, {"-", "-", "-", "-", arabicMinusQuarter}},
        };
        // A fraction is no integer in any locale, so "1,5" stays open throughout. "1,000" is
        // accepted where the comma groups or only the C locale can read it, but not where the
        // user's locale takes the comma for the decimal sign.
        const QList<Row> integers {
            {"1,5", {open, open, open, open, open}, {}},
            {"-0,25", {open, open, open, open, open}, {}},
            {"1.000", {open, open, open, open, open}, {}},
            {"1,000", {1000.0, open, open, open, 1000.0}, {}},
            {"1,000.5", {open, open, open, open, open}, {}},
            {"12", {12.0, 12.0, 12.0, 12.0, 12.0}, {}},
            {arabicTwelve, {open, open, open, open, 12.0}, {"", "", "", "", arabicTwelve}},
            {arabicOneAndHalf, {open, open, open, open, open}, {"", "", "", "", arabicOneAndHalf}},
        };
        // Seven texts for getDouble and eight for getInt, each in five locales, give 75 rows.
        for (const bool integer : {false, true}) {
            for (const Row &row : integer ? integers : doubles) {
                for (qsizetype i = 0; i < locales.size(); ++i) {
                    QTest::addRow("%s, %s, %s", integer ? "getInt" : "getDouble", qPrintable(row.typed),
                                  qPrintable(locales[i]))
                        << locales[i] << integer << row.typed
                        << (row.shown.isEmpty() ? row.typed : row.shown[i]) << row.results[i];
                }
            }
        }
        // The locale's own grouping.
        QTest::newRow("getDouble, narrow no-break space groups, fr_FR")
            << "fr_FR" << false << QStringLiteral("1\u202F000,5") << QStringLiteral("1\u202F000,5")
            << std::optional<double>(1000.5);
    }

    void numbersAsTyped()
    {
        QFETCH(QString, locale);
        QFETCH(bool, integer);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(std::optional<double>, result);

        // Lives until the function ends, so the old locale comes back even when a failing
        // comparison returns early. It must be in place before the dialog is made.
        const DefaultLocale scope {QLocale(locale)};
        Seen seen;
        whenModal<BaseAskpane>(play(&seen, {QStringLiteral("type:") + typed, QStringLiteral("enter")}));
        std::optional<double> answer;
        bool ok = false;
        if (integer) {
            const auto [number, accepted] = QAskpane::getInt(nullptr, QString());
            // Both functions share one result column. A double holds every int exactly, so nothing
            // is lost.
            answer = number ? std::optional<double>(*number) : std::nullopt;
            ok = accepted;
        } else {
            std::tie(answer, ok) = QAskpane::getDouble(nullptr, QString());
        }
        QCOMPARE(seen.textAfterEnter, QStringList {shown});
        // Turns an empty optional into "none", so a failure names both sides readably. Six
        // significant digits are enough to keep the rows' numbers apart; the longest is 1000.5.
        const auto form
            = [](std::optional<double> v) { return v ? QString::number(*v) : QStringLiteral("none"); };
        QCOMPARE(form(answer), form(result));
        QCOMPARE(ok, result.has_value());
        // The dialog is either accepted or still open after Return, so this is the opposite of
        // `ok`.
        QCOMPARE(seen.openAfterEnter, QList<bool> {!result.has_value()});
    }

    void commaDecimalLocale_changesNothing()
    {
        // Taken before the default changes. All answers are collected first and compared after the
        // locale is restored, because a failing comparison leaves the function at once.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        Seen seen;
        whenModal<BaseAskpane>(play(&seen, {"enter"}));
        const auto [number, accepted] = QAskpane::getDouble(nullptr, QString(), 3.5);
        whenModal<BaseAskpane>(play(&seen, {"type:0.25", "enter"}));
        const auto [typed, typedAccepted] = QAskpane::getDouble(nullptr, QString());
        whenModal<BaseAskpane>(play(&seen, {"enter"}));
        const auto [count, countAccepted] = QAskpane::getInt(nullptr, QString(), 12345);
        // The locale would read the dialog's own "1.125" as 1125.
        whenModal<BaseAskpane>(play(&seen, {"enter"}));
        // Three decimals and a top of 2000 make both readings, 1.125 and 1125, valid, so the range
        // cannot hide a wrong one. Text the dialog wrote itself must come back as the value given,
        // even where the same text typed by a user would be ambiguous.
        const auto [written, writtenAccepted] = QAskpane::getDouble(nullptr, QString(), 1.125, 0, 2000, 3);
        QLocale::setDefault(saved);

        QCOMPARE(number, std::optional<double>(3.5));
        QVERIFY(accepted);
        QCOMPARE(typed, std::optional<double>(0.25));
        QVERIFY(typedAccepted);
        QCOMPARE(count, std::optional<int>(12345));
        QVERIFY(countAccepted);
        QCOMPARE(written, std::optional<double>(1.125));
        QVERIFY(writtenAccepted);
    }

    void baseAskpane_byHand()
    {
        BaseAskpane untitled;
        QCOMPARE(untitled.windowTitle(), QString());
        QVERIFY(untitled.isModal());
        QVERIFY(!untitled.edit->validator());
        QCOMPARE(untitled.layout()->contentsMargins(),
                 QMargins(Q_PADDING_LARGE, Q_PADDING_MEDIUM, Q_PADDING_LARGE, Q_PADDING_LARGE));

        BaseAskpane dialog(QStringLiteral("Rename"));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Rename"));
        // Shown without exec(), so the test keeps control and can call accept() directly. The
        // geometry is read after the window is exposed, when the layout has placed the edit.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, testlimits::waitMs));
        QVERIFY(dialog.edit->geometry().top() >= dialog.titleBar()->height());
        // The edit is still empty, so accept() must leave the dialog open; with "x" in it the same
        // call closes it.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        dialog.edit->setText(QStringLiteral("x"));
        dialog.accept();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // exec() hides the title bar's buttons on every run.
        dialog.setWindowButtonVisible(WindowButton::Close, true);
        Seen seen;
        whenModal<BaseAskpane>(play(&seen, {"enter"}));
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(seen.titleBarButtonsHidden);
    }
};

// Supplies main() with the QApplication that widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAskpane)
#include "tst_askpane.moc"
