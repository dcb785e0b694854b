#include "varnel/widgets/scrivane/scrivane.h"

#include "testlimits.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrollbar.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <functional>

using namespace varnel;

// One thing a user does to an editor: a key, a drop, a use of the find bar.
using Step = std::function<void(QPlainTextEdit *)>;
Q_DECLARE_METATYPE(QList<Step>)

// One key as the window system sends it: its code, modifiers and text. Under X11 a
// character typed with AltGr carries the group switch flag, a keypad key the keypad
// flag.
struct Stroke
{
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
Q_DECLARE_METATYPE(QList<Stroke>)

namespace {

const QList<QCodeExtensionProvider> none;

std::unique_ptr<QScrivane> editorWith(const QString &text = QString(),
                                      const QList<QCodeExtensionProvider> &extensions = none,
                                      QLanguageFeaturesPtr features = PLAIN_TEXT_FEATURES)
{
    auto editor = std::make_unique<QScrivane>(nullptr, std::move(features), extensions);
    editor->setPlainText(text);
    return editor;
}

// Keys whose edits need only the basic edits: no pairs, no undent.
std::unique_ptr<QScrivane> plainEditorWith(const QString &text = QString(),
                                           const QList<QCodeExtensionProvider> &extensions = none)
{
    auto editor = editorWith(text, extensions);
    editor->setAutoClosingEnabled(false);
    editor->setAutoSurroundingEnabled(false);
    editor->setIntelligentBackspaceEnabled(false);
    return editor;
}

void select(QScrivane *editor, int anchor, int position)
{
    editor->setTextCursor(editor->textCursor(anchor, position));
}

std::pair<int, int> selectionOf(QScrivane *editor)
{
    const QTextCursor caret = editor->QPlainTextEdit::textCursor();
    return {caret.anchor(), caret.position()};
}

// The key combinations of a sequence ("A, B", "Ctrl+V"), one step each, as typed.
QList<Step> keys(const QString &sequence)
{
    QList<Step> steps;
    const QKeySequence combinations = QKeySequence::fromString(sequence, QKeySequence::PortableText);
    for (int i = 0; i < combinations.count(); ++i) {
        const QKeyCombination key = combinations[i];
        steps.append(
            [key](QPlainTextEdit *editor) { QTest::keyClick(editor, key.key(), key.keyboardModifiers()); });
    }
    return steps;
}

Step setClipboard(const QString &text)
{
    return [text](QPlainTextEdit *) { QApplication::clipboard()->setText(text); };
}

// Text dragged in from elsewhere and dropped in front of a position.
Step dropText(int position, const QString &text)
{
    return [position, text](QPlainTextEdit *editor) {
        QTextCursor at = editor->QPlainTextEdit::textCursor();
        at.setPosition(position);
        QMimeData data;
        data.setText(text);
        const QPoint point = editor->cursorRect(at).center();
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &move);
        QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(editor->viewport(), &drop);
    };
}

// The find bar finds search from the text's start and replaces that match, or all.
Step findAndReplace(const QString &search, const QString &replacement, bool all)
{
    return [=](QPlainTextEdit *editor) {
        auto *bar = static_cast<QScrivane *>(editor)->extension<FindReplacePanel>();
        bar->setSearchText(search);
        bar->setReplaceText(replacement);
        if (all) {
            bar->replaceAll();
            return;
        }
        select(static_cast<QScrivane *>(editor), 0, 0);
        bar->findNext();
        bar->replace();
    };
}

// A plain Qt editor that lays text out as the code editor does.
void layOutAs(QPlainTextEdit *reference, const QScrivane *editor)
{
    reference->setFont(editor->font());
    reference->setLineWrapMode(editor->lineWrapMode());
    reference->setWordWrapMode(editor->wordWrapMode());
    reference->setTabStopDistance(editor->tabStopDistance());
    reference->resize(editor->size());
}

void putCaret(QPlainTextEdit *editor, int anchor, int position)
{
    QTextCursor caret = editor->QPlainTextEdit::textCursor();
    caret.setPosition(anchor);
    caret.setPosition(position, QTextCursor::KeepAnchor);
    editor->QPlainTextEdit::setTextCursor(caret);
}

void type(QPlainTextEdit *editor, const QList<Stroke> &strokes)
{
    for (const Stroke &stroke : strokes)
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key(stroke.key), stroke.text, stroke.modifiers);
}

// The same characters typed on a keyboard that has them on its first level.
QList<Stroke> withoutLevelFlags(QList<Stroke> strokes)
{
    for (Stroke &stroke : strokes)
        stroke.modifiers &= ~(Qt::GroupSwitchModifier | Qt::KeypadModifier);
    return strokes;
}

bool isModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta;
}

// An extension that logs its key hooks ("A>x" before, "A<x" after) and does what
// its test asks of it.
class KeySpy : public QCodeExtension
{
public:
    KeySpy(QScrivane *editor, QStringList *log)
        : QCodeExtension(editor)
        , log(log)
    { }
    bool beforeEditorKeyPressEvent(QKeyEvent *event) override
    {
        if (isModifierKey(event->key()))
            return false;
        log->append(extensionName() + QLatin1Char('>') + QKeySequence(event->key()).toString());
        return before ? before(event) : false;
    }
    void afterEditorKeyPressEvent(QKeyEvent *event) override
    {
        if (isModifierKey(event->key()))
            return;
        log->append(extensionName() + QLatin1Char('<') + QKeySequence(event->key()).toString());
        if (after)
            after(event);
    }
    bool editorEvent(QEvent *event) override { return onEvent ? onEvent(event) : false; }
    void activate() override { active = true; }
    void setFont(const QFont &font) override
    {
        // The font the editor hands over before activating it is not a change.
        if (active) {
            log->append(extensionName() + QStringLiteral(".font"));
            if (onFont)
                onFont();
        }
        QCodeExtension::setFont(font);
    }
    bool editorMousePressEvent(QMouseEvent *event) override
    {
        log->append(extensionName() + QStringLiteral(".press"));
        return onMouse ? onMouse(event) : false;
    }
    bool editorMouseMoveEvent(QMouseEvent *event) override
    {
        log->append(extensionName() + QStringLiteral(".move"));
        return onMouse ? onMouse(event) : false;
    }

    QStringList *log;
    bool active = false;
    std::function<bool(QKeyEvent *)> before;
    std::function<void(QKeyEvent *)> after;
    std::function<bool(QEvent *)> onEvent;
    std::function<bool(QMouseEvent *)> onMouse;
    std::function<void()> onFont;
};

template<int Z, char Name> class Spy : public KeySpy
{
    VARNEL_CODE_EXTENSION
public:
    static inline const QString A_NAME = QString(QLatin1Char(Name));
    static constexpr int A_Z_ORDER = Z;
    using KeySpy::KeySpy;
};

template<typename T> QCodeExtensionProvider spy(QStringList *log)
{
    return [log](QScrivane *editor) -> QCodeExtension * { return new T(editor, log); };
}

KeySpy *spyOf(QScrivane *editor, char name)
{
    return static_cast<KeySpy *>(editor->extension(QString(QLatin1Char(name))));
}

// Named "completer" without being the completion extension.
class NamedCompleter : public QCodeExtension
{
    VARNEL_CODE_EXTENSION
public:
    static inline const QString A_NAME = QStringLiteral("completer");
    using QCodeExtension::QCodeExtension;
};

// Collects the messages logged while it lives, and still prints them.
class MessageLog
{
public:
    MessageLog()
    {
        current = this;
        previous = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    MessageLog(const MessageLog &) = delete;
    MessageLog &operator=(const MessageLog &) = delete;

    QString find(const QString &fragment) const
    {
        for (const QString &message : messages) {
            if (message.contains(fragment))
                return message;
        }
        return QString();
    }

    QStringList messages;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        current->messages.append(message);
        current->previous(type, context, message);
    }
    static inline MessageLog *current = nullptr;
    static inline QtMessageHandler previous = nullptr;
};

// The editing rules (pairs, indentation, smart Home and Enter, comments) arrive
// with their own change. Until then each says, when reached, that it is not built;
// the test then checks that the key reached the rule it names and changed nothing.
// Once they are built, the key's result is checked.
void verifyRuleOrResult(const MessageLog &log, const QString &rule, QScrivane *editor, const QString &before,
                        const QString &expected, int anchor, int position)
{
    const QString missing = log.find(QStringLiteral("not built yet"));
    if (!missing.isEmpty()) {
        QVERIFY2(missing.contains(rule), qPrintable(missing));
        QCOMPARE(editor->toPlainText(), before);
        return;
    }
    QCOMPARE(editor->toPlainText(), expected);
    if (position >= 0)
        QCOMPARE(selectionOf(editor), (std::pair {anchor, position}));
}

QLanguageFeaturesPtr hashComments()
{
    auto features = std::make_shared<QLanguageFeatures>(*PLAIN_TEXT_FEATURES);
    features->comments.lineComment = QStringLiteral("#");
    return features;
}

QStringList rowsOf(QOrbilist *menu)
{
    QStringList rows;
    auto *list = menu->findChild<MenuActionListWidget *>();
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        if (isMenuItemType(item->data(MenuItemRole::Type), MenuItemType::Separator))
            rows << QStringLiteral("--");
        else
            rows << item->data(MenuItemRole::Action).value<::QAction *>()->text();
    }
    return rows;
}

} // namespace

class TestScrivaneInteraction : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hooks_orderTiesAndConsumption()
    {
        QStringList log;
        auto editor = plainEditorWith(
            QString(),
            {spy<Spy<1, 'C'>>(&log), spy<Spy<5, 'A'>>(&log), spy<Spy<5, 'B'>>(&log), spy<Spy<9, 'D'>>(&log)});
        spyOf(editor.get(), 'D')->setEnabled(false);

        // Equal z orders in installation order; the disabled one gets neither hook.
        QTest::keyClick(editor.get(), Qt::Key_X);
        QCOMPARE(log, (QStringList {"A>X", "B>X", "C>X", "C<X", "B<X", "A<X"}));
        QCOMPARE(editor->toPlainText(), QStringLiteral("x"));

        // B consumes: C is not offered the key, the editor does nothing, A and B are
        // told in reverse.
        log.clear();
        spyOf(editor.get(), 'B')->before = [](QKeyEvent *) { return true; };
        QTest::keyClick(editor.get(), Qt::Key_Y);
        QCOMPARE(log, (QStringList {"A>Y", "B>Y", "B<Y", "A<Y"}));
        QCOMPARE(editor->toPlainText(), QStringLiteral("x"));

        // Disabling C from A's hook leaves C offered this key, not the next one.
        log.clear();
        spyOf(editor.get(), 'B')->before = nullptr;
        spyOf(editor.get(), 'A')->before = [&](QKeyEvent *) {
            spyOf(editor.get(), 'C')->setEnabled(false);
            return false;
        };
        QTest::keyClick(editor.get(), Qt::Key_Z);
        QCOMPARE(log, (QStringList {"A>Z", "B>Z", "C>Z", "C<Z", "B<Z", "A<Z"}));
        log.clear();
        QTest::keyClick(editor.get(), Qt::Key_Z);
        QCOMPARE(log, (QStringList {"A>Z", "B>Z", "B<Z", "A<Z"}));
        QCOMPARE(editor->toPlainText(), QStringLiteral("xzz"));

        // With none enabled, keys are handled as usual.
        log.clear();
        for (char name : {'A', 'B'})
            spyOf(editor.get(), name)->setEnabled(false);
        QTest::keyClick(editor.get(), Qt::Key_Q);
        QVERIFY(log.isEmpty());
        QCOMPARE(editor->toPlainText(), QStringLiteral("xzzq"));
    }

    void hooks_afterHooksOnEveryWayOut_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logged");

        const int none = Qt::NoModifier;
        QTest::newRow("typed text") << int(Qt::Key_A) << none << false << false << "ba"
                                    << "";
        QTest::newRow("consumed") << int(Qt::Key_A) << none << false << true << "b"
                                  << "";
        QTest::newRow("read-only") << int(Qt::Key_A) << none << true << false << "b"
                                   << "";
        QTest::newRow("action") << int(Qt::Key_A) << int(Qt::ControlModifier) << false << false << "b"
                                << "";
        QTest::newRow("unhandled key") << int(Qt::Key_PageDown) << none << false << false << "b"
                                       << "";
        QTest::newRow("arrow key") << int(Qt::Key_Right) << none << false << false << "b"
                                   << "";
        QTest::newRow("failing edit") << int(Qt::Key_Return) << none << false << false << "b"
                                      << "handling a key press failed";
    }

    void hooks_afterHooksOnEveryWayOut()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, readOnly);
        QFETCH(bool, consumed);
        QFETCH(QString, text);
        QFETCH(QString, logged);

        QStringList log;
        // An enter rule with an unknown action makes Return after text fail: the
        // error passes on after the hooks ran.
        auto features = std::make_shared<QLanguageFeatures>(*PLAIN_TEXT_FEATURES);
        features->onEnterRules = {{QRegularExpression(QStringLiteral(".*")), {QStringLiteral("sideways")}}};
        auto editor
            = editorWith(QStringLiteral("b"), {spy<Spy<2, 'A'>>(&log), spy<Spy<1, 'B'>>(&log)}, features);
        editor->setAutoClosingEnabled(false);
        editor->setTextCursor(editor->textCursor(1));
        editor->setReadOnly(readOnly);
        if (consumed)
            spyOf(editor.get(), 'B')->before = [](QKeyEvent *) { return true; };

        const MessageLog messages;
        QTest::keyClick(editor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        const QString name = QKeySequence(key).toString();
        QCOMPARE(log, (QStringList {"A>" + name, "B>" + name, "B<" + name, "A<" + name}));
        QCOMPARE(editor->toPlainText(), text);
        if (!logged.isEmpty())
            QVERIFY2(!messages.find(logged).isEmpty(), qPrintable(messages.messages.join(u'\n')));
    }

    // A hook deletes an extension later in the order (as a host's slot on a signal
    // that the hook emits may): the walk passes over it and goes on to the next.
    void hooks_extensionDeletedDuringTheWalk_data()
    {
        QTest::addColumn<QString>("hook");
        QTest::addColumn<QString>("logged");
        QTest::newRow("event") << QStringLiteral("event") << QStringLiteral("C.event");
        QTest::newRow("mouse press") << QStringLiteral("press") << QStringLiteral("C.press");
        QTest::newRow("key") << QStringLiteral("key") << QStringLiteral("C>X");
        QTest::newRow("font") << QStringLiteral("font") << QStringLiteral("C.font");
    }

    void hooks_extensionDeletedDuringTheWalk()
    {
        QFETCH(QString, hook);
        QFETCH(QString, logged);
        QStringList log;
        auto editor = plainEditorWith(
            QString(), {spy<Spy<3, 'A'>>(&log), spy<Spy<2, 'B'>>(&log), spy<Spy<1, 'C'>>(&log)});
        QScrivane *e = editor.get();
        const auto deleteB = [e] { delete e->extension(QStringLiteral("B")); };
        KeySpy *a = spyOf(e, 'A');
        a->onEvent = [deleteB](QEvent *event) {
            if (event->type() == QEvent::User)
                deleteB();
            return false;
        };
        a->onMouse = [deleteB](QMouseEvent *event) {
            if (event->type() == QEvent::MouseButtonPress)
                deleteB();
            return false;
        };
        a->before = [deleteB](QKeyEvent *) {
            deleteB();
            return false;
        };
        a->onFont = deleteB;
        spyOf(e, 'C')->onEvent = [&log](QEvent *event) {
            if (event->type() == QEvent::User)
                log.append(QStringLiteral("C.event"));
            return false;
        };

        if (hook == QStringLiteral("event")) {
            QEvent event(QEvent::User);
            QCoreApplication::sendEvent(e, &event);
        } else if (hook == QStringLiteral("press")) {
            QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        } else if (hook == QStringLiteral("key")) {
            QTest::keyClick(e, Qt::Key_X);
        } else {
            QFont font = editor->font();
            font.setPointSize(font.pointSize() + 3);
            editor->setFont(font);
        }
        QVERIFY(!editor->extension(QStringLiteral("B")));
        QVERIFY2(log.contains(logged), qPrintable(log.join(u' ')));
        QCOMPARE(editor->extensions().size(), 2);
    }

    void hooks_errorsStayInsideTheEditor()
    {
        QStringList log;
        auto editor = plainEditorWith(
            QString(), {spy<Spy<3, 'A'>>(&log), spy<Spy<2, 'B'>>(&log), spy<Spy<1, 'C'>>(&log)});
        KeySpy *a = spyOf(editor.get(), 'A');
        KeySpy *b = spyOf(editor.get(), 'B');
        KeySpy *c = spyOf(editor.get(), 'C');

        // A failing before-hook ends the key press: no edit, nobody is told after.
        {
            const MessageLog messages;
            b->before = [](QKeyEvent *) -> bool { throw ValueError(QStringLiteral("before")); };
            QTest::keyClick(editor.get(), Qt::Key_X);
            QCOMPARE(log, (QStringList {"A>X", "B>X"}));
            QVERIFY(editor->toPlainText().isEmpty());
            QVERIFY(!messages.find(QStringLiteral("before")).isEmpty());
        }
        // A failing after-hook skips those still to come; the edit stays made.
        {
            const MessageLog messages;
            log.clear();
            b->before = nullptr;
            b->after = [](QKeyEvent *) { throw ValueError(QStringLiteral("after")); };
            QTest::keyClick(editor.get(), Qt::Key_X);
            QCOMPARE(log, (QStringList {"A>X", "B>X", "C>X", "C<X", "B<X"}));
            QCOMPARE(editor->toPlainText(), QStringLiteral("x"));
            QVERIFY(!messages.find(QStringLiteral("after")).isEmpty());
        }
        // An event hook's error counts as not handled: the next extension sees the
        // event, and Qt handles it.
        {
            const MessageLog messages;
            b->after = nullptr;
            int seen = 0;
            a->onEvent = [](QEvent *e) -> bool {
                if (e->type() == QEvent::KeyPress)
                    throw ValueError(QStringLiteral("event"));
                return false;
            };
            c->onEvent = [&](QEvent *e) {
                seen += e->type() == QEvent::KeyPress;
                return false;
            };
            QTest::keyClick(editor.get(), Qt::Key_Y);
            QCOMPARE(seen, 1);
            QCOMPARE(editor->toPlainText(), QStringLiteral("xy"));
            QVERIFY(!messages.find(QStringLiteral("event")).isEmpty());
        }
        // A consuming event hook spares only the later extensions.
        {
            int seen = 0;
            a->onEvent = [](QEvent *e) { return e->type() == QEvent::KeyPress; };
            c->onEvent = [&](QEvent *e) {
                seen += e->type() == QEvent::KeyPress;
                return false;
            };
            QTest::keyClick(editor.get(), Qt::Key_Z);
            QCOMPARE(seen, 0);
            QCOMPARE(editor->toPlainText(), QStringLiteral("xyz"));
        }
    }

    void perfTrace_beginsBeforeTheExtensions()
    {
        QStringList log;
        auto editor = plainEditorWith(QString(), {spy<Spy<1, 'A'>>(&log)});
        spyOf(editor.get(), 'A')->before = [](QKeyEvent *) { return true; };
        PacemeterPtr pacemeter = editor->_pacemeter;
        editor->_perfTracing = true;
        QTest::keyClick(editor.get(), Qt::Key_K, Qt::ControlModifier);
        editor->_perfTracing = false;
        // The consumed key left its start pending; ending it shows what began.
        pacemeter->end(QStringLiteral("editor.edit"));
        const PacemeterHistory &records = pacemeter->calls(QStringLiteral("editor.edit"));
        QCOMPARE(records.size(), size_t(1));
        QCOMPARE(records.back().params.toString(),
                 QKeySequence(Qt::ControlModifier | Qt::Key_K).toString(QKeySequence::NativeText));
    }

    void mouseHooks_afterQtAndUntilOneHandles()
    {
        QStringList log;
        auto editor
            = plainEditorWith(QStringLiteral("abc\ndef"),
                              {spy<Spy<1, 'C'>>(&log), spy<Spy<5, 'A'>>(&log), spy<Spy<5, 'B'>>(&log)});
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        const QPoint onD = editor->cursorRect(editor->textCursor(4)).center();
        int caretSeen = -1;
        spyOf(editor.get(), 'A')->onMouse = [&](QMouseEvent *) {
            caretSeen = editor->textCursor().position();
            return false;
        };
        spyOf(editor.get(), 'B')->onMouse = [](QMouseEvent *) { return true; };

        // Qt has placed the caret before the first hook runs; B handles, C is spared.
        QTest::mousePress(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onD);
        QCOMPARE(caretSeen, 4);
        QCOMPARE(log, (QStringList {"A.press", "B.press"}));
        QTest::mouseRelease(editor->viewport(), Qt::LeftButton, Qt::NoModifier, onD);

        log.clear();
        spyOf(editor.get(), 'A')->setEnabled(false);
        QMouseEvent move(QEvent::MouseMove, QPointF(onD), editor->viewport()->mapToGlobal(QPointF(onD)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &move);
        QCOMPARE(log, (QStringList {"B.move"}));
    }

    void readOnly_table_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("clipboard");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const QString lines = QStringLiteral("ab\ncd");
        QTest::newRow("typing") << int(Qt::Key_X) << none << lines << 1 << 1 << "";
        QTest::newRow("arrow") << int(Qt::Key_Right) << none << lines << 1 << 1 << "";
        QTest::newRow("shift arrow") << int(Qt::Key_Down) << int(Qt::ShiftModifier) << lines << 1 << 1 << "";
        QTest::newRow("home") << int(Qt::Key_Home) << none << lines << 1 << 1 << "";
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << lines << 1 << 1 << "";
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << lines << 1 << 1 << "";
        QTest::newRow("return") << int(Qt::Key_Return) << none << lines << 1 << 1 << "";
        QTest::newRow("undo") << int(Qt::Key_Z) << ctrl << lines << 1 << 1 << "";
        QTest::newRow("cut") << int(Qt::Key_X) << ctrl << lines << 1 << 1 << "";
        QTest::newRow("paste") << int(Qt::Key_V) << ctrl << lines << 1 << 1 << "";
        QTest::newRow("select all") << int(Qt::Key_A) << ctrl << lines << 0 << 5 << "";
        QTest::newRow("copy") << int(Qt::Key_C) << ctrl << lines << 1 << 1 << "b\nc";
    }

    void readOnly_table()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, clipboard);

        QStringList log;
        auto editor = plainEditorWith(QStringLiteral("ab\nc"), {spy<Spy<1, 'A'>>(&log)});
        QPenpoint end = editor->textCursor(4);
        editor->_control->insertText(QStringLiteral("d"), end); // leaves an undo step
        QVERIFY(editor->_undoAction->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        editor->setReadOnly(true);
        select(editor.get(), 1, clipboard.isEmpty() ? 1 : 4);

        QTest::keyClick(editor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(editor->toPlainText(), text);
        if (clipboard.isEmpty()) {
            QCOMPARE(selectionOf(editor.get()), (std::pair {anchor, position}));
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pasted"));
        } else {
            QCOMPARE(QApplication::clipboard()->text(), clipboard);
        }
        QCOMPARE(log.size(), 2); // both hooks, read-only or not
    }

    void readOnly_commentAndFoldShortcutsAct()
    {
        auto editor = editorWith(QStringLiteral("ab\ncd\nef"), none, hashComments());
        QTextDocumentEx *document = editor->document();
        document->setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        editor->setReadOnly(true);

        QTest::keyClick(editor.get(), Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(document->foldRegionAt(0)->folded && !document->findBlockByNumber(1).isVisible());
        QTest::keyClick(editor.get(), Qt::Key_Equal, Qt::ControlModifier);
        QVERIFY(!document->foldRegionAt(0)->folded && document->findBlockByNumber(1).isVisible());

        const MessageLog messages;
        QTest::keyClick(editor.get(), Qt::Key_Slash, Qt::ControlModifier);
        verifyRuleOrResult(messages, QStringLiteral("comment toggling"), editor.get(),
                           QStringLiteral("ab\ncd\nef"), QStringLiteral("# ab\ncd\nef"), -1, -1);
    }

    void ctrlBackspace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");

        QTest::newRow("only line") << "abc" << 1 << 1 << "" << 0;
        QTest::newRow("middle line") << "a\nbb\nc" << 3 << 3 << "a\nc" << 3;
        QTest::newRow("selection across lines") << "aa\nbb\ncc" << 0 << 4 << "aa\ncc" << 4;
        QTest::newRow("last line keeps its break") << "a\nbc" << 3 << 3 << "a\n" << 2;
        QTest::newRow("empty line") << "a\n\nb" << 2 << 2 << "a\nb" << 2;
    }

    void ctrlBackspace()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, caret);

        auto editor = plainEditorWith(text);
        select(editor.get(), anchor, position);
        QTest::keyClick(editor.get(), Qt::Key_Backspace, Qt::ControlModifier);
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(selectionOf(editor.get()), (std::pair {caret, caret}));
    }

    // Keys that need no editing rule: what each modifier set does.
    void modifiers_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("caret");
        QTest::addColumn<char>("character"); // sent with its own text when given

        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int ctrl = Qt::ControlModifier;
        const int alt = Qt::AltModifier;
        const int keypad = Qt::KeypadModifier;
        // "ab|cd" unless an anchor makes a selection; expected text and caret after.
        QTest::newRow("letter") << int(Qt::Key_X) << none << 2 << "abxcd" << 3 << '\0';
        QTest::newRow("shifted letter") << int(Qt::Key_X) << shift << 2 << "abXcd" << 3 << 'X';
        QTest::newRow("ctrl letter") << int(Qt::Key_K) << ctrl << 2 << "abcd" << 2 << '\0';
        QTest::newRow("alt letter") << int(Qt::Key_K) << alt << 2 << "abcd" << 2 << '\0';
        QTest::newRow("meta letter") << int(Qt::Key_K) << int(Qt::MetaModifier) << 2 << "abcd" << 2 << '\0';
        QTest::newRow("keypad digit") << int(Qt::Key_5) << keypad << 2 << "ab5cd" << 3 << '\0';
        QTest::newRow("keypad operator") << int(Qt::Key_Plus) << keypad << 2 << "ab+cd" << 3 << '\0';
        QTest::newRow("keypad digit with ctrl")
            << int(Qt::Key_5) << (keypad | ctrl) << 2 << "abcd" << 2 << '\0';
        QTest::newRow("typing replaces a selection") << int(Qt::Key_X) << none << 0 << "xcd" << 1 << '\0';
        QTest::newRow("backspace") << int(Qt::Key_Backspace) << none << 2 << "acd" << 1 << '\0';
        QTest::newRow("shift backspace") << int(Qt::Key_Backspace) << shift << 2 << "acd" << 1 << '\0';
        QTest::newRow("alt backspace") << int(Qt::Key_Backspace) << alt << 2 << "acd" << 1 << '\0';
        QTest::newRow("backspace over a selection")
            << int(Qt::Key_Backspace) << none << 4 << "ab" << 2 << '\0';
        QTest::newRow("delete") << int(Qt::Key_Delete) << none << 2 << "abd" << 2 << '\0';
        QTest::newRow("keypad delete") << int(Qt::Key_Delete) << keypad << 2 << "abd" << 2 << '\0';
        QTest::newRow("ctrl delete") << int(Qt::Key_Delete) << ctrl << 2 << "abcd" << 2 << '\0';
        QTest::newRow("shift delete over a selection")
            << int(Qt::Key_Delete) << shift << 0 << "cd" << 0 << '\0';
        QTest::newRow("ctrl return") << int(Qt::Key_Return) << ctrl << 2 << "abcd" << 2 << '\0';
        QTest::newRow("alt return") << int(Qt::Key_Return) << alt << 2 << "abcd" << 2 << '\0';
        QTest::newRow("ctrl tab") << int(Qt::Key_Tab) << ctrl << 2 << "abcd" << 2 << '\0';
        QTest::newRow("ctrl home") << int(Qt::Key_Home) << ctrl << 2 << "abcd" << 2 << '\0';
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << 2 << "abcd" << 2 << '\0';
        QTest::newRow("end") << int(Qt::Key_End) << none << 2 << "abcd" << 2 << '\0';
        QTest::newRow("ctrl end") << int(Qt::Key_End) << ctrl << 2 << "abcd" << 2 << '\0';
        QTest::newRow("page down") << int(Qt::Key_PageDown) << none << 2 << "abcd" << 2 << '\0';
        QTest::newRow("page up") << int(Qt::Key_PageUp) << none << 2 << "abcd" << 2 << '\0';
        QTest::newRow("insert") << int(Qt::Key_Insert) << none << 2 << "abcd" << 2 << '\0';
        QTest::newRow("function key") << int(Qt::Key_F5) << none << 2 << "abcd" << 2 << '\0';
        QTest::newRow("arrow") << int(Qt::Key_Right) << none << 2 << "abcd" << 3 << '\0';
        QTest::newRow("keypad arrow") << int(Qt::Key_Left) << keypad << 2 << "abcd" << 1 << '\0';
        QTest::newRow("ctrl arrow moves by word") << int(Qt::Key_Right) << ctrl << 0 << "abcd" << 4 << '\0';
        QTest::newRow("undo while disabled") << int(Qt::Key_Z) << ctrl << 2 << "abcd" << 2 << '\0';
        // AltGr held on from a character typed with it changes no key.
        const int altGr = Qt::GroupSwitchModifier;
        QTest::newRow("altgr return") << int(Qt::Key_Return) << altGr << 2 << "ab\ncd" << 3 << '\0';
        QTest::newRow("altgr tab") << int(Qt::Key_Tab) << altGr << 2 << "ab    cd" << 6 << '\0';
        QTest::newRow("altgr home") << int(Qt::Key_Home) << altGr << 2 << "abcd" << 0 << '\0';
        QTest::newRow("altgr delete") << int(Qt::Key_Delete) << altGr << 2 << "abd" << 2 << '\0';
        QTest::newRow("altgr letter with ctrl")
            << int(Qt::Key_K) << (altGr | ctrl) << 2 << "abcd" << 2 << '\0';
    }

    void modifiers()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, anchor);
        QFETCH(QString, expected);
        QFETCH(int, caret);
        QFETCH(char, character);

        auto editor = plainEditorWith(QStringLiteral("abcd"));
        QVERIFY(!editor->_undoAction->isEnabled());
        select(editor.get(), anchor, 2);
        if (key == Qt::Key_Right && modifiers == Qt::ControlModifier)
            select(editor.get(), 0, 0);
        if (character)
            QTest::keyClick(editor.get(), character, Qt::KeyboardModifiers(modifiers));
        else
            QTest::keyClick(editor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(editor->toPlainText(), expected);
        QCOMPARE(editor->QPlainTextEdit::textCursor().position(), caret);
    }

    // Text typed on any keyboard layout reaches the editor as it reaches Qt's: AltGr
    // (the group switch flag) and the keypad flag only say how it was typed.
    void typing_onEveryLayout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<Stroke>>("strokes");
        QTest::addColumn<QString>("typed"); // by Qt's editor and the editor without pairs

        const Qt::KeyboardModifiers none = Qt::NoModifier;
        const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
        const Qt::KeyboardModifiers altGr = Qt::GroupSwitchModifier;
        const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;
        auto key = [](int code, Qt::KeyboardModifiers modifiers, const char16_t *text) {
            return Stroke {code, modifiers, QString::fromUtf16(text)};
        };
        QTest::newRow("German") << "" << 0 << 0
                                << QList<Stroke> {key(Qt::Key_A, none, u"a"),
                                                  key(Qt::Key_At, altGr, u"@"),
                                                  key(Qt::Key_BraceLeft, altGr, u"{"),
                                                  key(Qt::Key_BracketLeft, altGr, u"["),
                                                  key(Qt::Key_BracketRight, altGr, u"]"),
                                                  key(Qt::Key_BraceRight, altGr, u"}"),
                                                  key(Qt::Key_Backslash, altGr, u"\\"),
                                                  key(Qt::Key_AsciiTilde, altGr, u"~"),
                                                  key(Qt::Key_Bar, altGr, u"|"),
                                                  key(Qt::Key_B, none, u"b")}
                                << "a@{[]}\\~|b";
        // X11 gives a letter that Qt has no key code for the code of its capital.
        QTest::newRow("Polish") << "" << 0 << 0
                                << QList<Stroke> {key(Qt::Key_Z, none, u"z"),   key(0x104, altGr, u"\u0105"),
                                                  key(0x15a, altGr, u"\u015b"), key(0x106, altGr, u"\u0107"),
                                                  key(0x141, altGr, u"\u0142"), key(Qt::Key_B, none, u"b")}
                                << QString::fromUtf16(u"z\u0105\u015b\u0107\u0142b");
        QTest::newRow("Polish, Latin key codes, with shift")
            << "x" << 1 << 1
            << QList<Stroke> {key(Qt::Key_A, altGr | shift, u"\u0104"), key(Qt::Key_S, altGr, u"\u015b"),
                              key(Qt::Key_L, altGr | shift, u"\u0141")}
            << QString::fromUtf16(u"x\u0104\u015b\u0141");
        QTest::newRow("French")
            << "" << 0 << 0
            << QList<Stroke> {key(Qt::Key_NumberSign, altGr, u"#"),  key(Qt::Key_BraceLeft, altGr, u"{"),
                              key(Qt::Key_BracketLeft, altGr, u"["), key(Qt::Key_Bar, altGr, u"|"),
                              key(Qt::Key_Backslash, altGr, u"\\"),  key(Qt::Key_AsciiCircum, altGr, u"^"),
                              key(Qt::Key_At, altGr, u"@"),          key(Qt::Key_BracketRight, altGr, u"]"),
                              key(Qt::Key_BraceRight, altGr, u"}")}
            << "#{[|\\^@]}";
        QTest::newRow("keypad digits and an AltGr sign")
            << "x = " << 4 << 4
            << QList<Stroke> {key(Qt::Key_1, keypad, u"1"), key(Qt::Key_Plus, keypad, u"+"),
                              key(Qt::Key_2, keypad, u"2"), key(Qt::Key_Period, keypad, u"."),
                              key(Qt::Key_5, keypad, u"5"), key(Qt::Key_At, altGr, u"@")}
            << "x = 1+2.5@";
        QTest::newRow("pairs and quotes at a line's end")
            << "f" << 1 << 1
            << QList<Stroke> {key(Qt::Key_QuoteDbl, altGr, u"\""), key(Qt::Key_QuoteDbl, altGr, u"\""),
                              key(Qt::Key_ParenLeft, altGr, u"("), key(Qt::Key_ParenRight, altGr, u")")}
            << "f\"\"()";
        QTest::newRow("a bracket over a selection")
            << "abc" << 0 << 3 << QList<Stroke> {key(Qt::Key_BraceLeft, altGr, u"{")} << "{";
    }

    void typing_onEveryLayout()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QList<Stroke>, strokes);
        QFETCH(QString, typed);

        // Without the pairs nothing of the editor's own applies: Qt's editor is the
        // reference for the text and the caret.
        auto plain = plainEditorWith(text);
        select(plain.get(), anchor, position);
        QPlainTextEdit reference(text);
        putCaret(&reference, anchor, position);
        type(plain.get(), strokes);
        type(&reference, strokes);
        QCOMPARE(plain->toPlainText(), typed);
        QCOMPARE(reference.toPlainText(), typed);
        const QTextCursor qtCaret = reference.textCursor();
        QCOMPARE(selectionOf(plain.get()), (std::pair {qtCaret.anchor(), qtCaret.position()}));

        // Each editor, with and without the pairs, takes the characters as it takes
        // them typed without AltGr or the keypad, in the same undo steps.
        for (const bool pairs : {false, true}) {
            auto flagged = pairs ? editorWith(text) : plainEditorWith(text);
            auto firstLevel = pairs ? editorWith(text) : plainEditorWith(text);
            select(flagged.get(), anchor, position);
            select(firstLevel.get(), anchor, position);
            type(flagged.get(), strokes);
            type(firstLevel.get(), withoutLevelFlags(strokes));
            QCOMPARE(flagged->toPlainText(), firstLevel->toPlainText());
            QCOMPARE(selectionOf(flagged.get()), selectionOf(firstLevel.get()));
            QCOMPARE(flagged->document()->availableUndoSteps(), firstLevel->document()->availableUndoSteps());
        }
    }

    void shiftArrow_selectsAsQtDoes()
    {
        auto editor = plainEditorWith(QStringLiteral("ab\ncd"));
        select(editor.get(), 1, 1);
        QTest::keyClick(editor.get(), Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(selectionOf(editor.get()), (std::pair {1, 4}));
        QTest::keyClick(editor.get(), Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
        QCOMPARE(selectionOf(editor.get()), (std::pair {1, 3}));
    }

    // After an edit Up and Down go from where the caret stands, and a shorter row on
    // the way keeps that column: the same keys on Qt's editor, or, for an edit it has
    // no key for, Qt's editor with its caret put where the edit left the caret.
    void verticalMoves_fromWhereTheEditLeftTheCaret_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QList<Step>>("edit");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<bool>("qtHasTheEdit");

        // Rows start at 0, 11, 22 (the short one) and 25.
        const QString rows = QStringLiteral("0123456789\nabcdefghij\nab\nklmnopqrst");
        const QString below = QStringLiteral("\nabcdefghij\nab\nklmnopqrst");
        const QString indented = QStringLiteral("        89") + below;
        const auto paste = [](const QString &text) { return QList {setClipboard(text)} + keys("Ctrl+V"); };
        QTest::newRow("no edit") << rows << 7 << 7 << QList<Step>() << rows << true;
        QTest::newRow("typed text") << rows << 2 << 2 << keys("A, B") << "01ab23456789" + below << true;
        QTest::newRow("typed over rows")
            << rows << 5 << 15 << keys("Q") << "01234qefghij\nab\nklmnopqrst" << true;
        QTest::newRow("delete over a selection")
            << rows << 1 << 4 << keys("Del") << "0456789" + below << true;
        QTest::newRow("backspace") << rows << 6 << 6 << keys("Backspace, Backspace") << "01236789" + below
                                   << true;
        QTest::newRow("return") << rows << 5 << 5 << keys("Return") << "01234\n56789" + below << true;
        QTest::newRow("cut") << rows << 1 << 4 << keys("Ctrl+X") << "0456789" + below << true;
        QTest::newRow("paste") << rows << 2 << 2 << paste(QStringLiteral("XYZ")) << "01XYZ23456789" + below
                               << true;
        QTest::newRow("paste of two lines")
            << rows << 2 << 2 << paste(QStringLiteral("X\nYZW")) << "01X\nYZW23456789" + below << true;
        QTest::newRow("drop") << rows << 18 << 18 << QList {dropText(2, QStringLiteral("XYZ"))}
                              << "01XYZ23456789" + below << true;
        QTest::newRow("undo") << rows << 2 << 2 << keys("A, Ctrl+Z") << rows << true;
        QTest::newRow("redo") << rows << 2 << 2 << keys("A, Ctrl+Z, Ctrl+Shift+Z") << "01a23456789" + below
                              << true;
        QTest::newRow("auto-closed pair") << rows << 10 << 10 << keys("(") << "0123456789()" + below << false;
        QTest::newRow("auto-surrounded selection")
            << rows << 2 << 5 << keys("(") << "01(234)56789" + below << false;
        QTest::newRow("backspace into a pair")
            << "ab()" + below << 3 << 3 << keys("Backspace") << "ab" + below << false;
        QTest::newRow("tab") << rows << 2 << 2 << keys("Tab") << "01    23456789" + below << false;
        QTest::newRow("backtab") << indented << 9 << 9 << keys("Shift+Backtab") << "    89" + below << false;
        QTest::newRow("backspace over blanks")
            << indented << 6 << 6 << keys("Backspace") << "      89" + below << false;
        QTest::newRow("smart return")
            << indented << 9 << 9 << keys("Return") << "        8\n        9" + below << false;
        QTest::newRow("comment toggle")
            << rows << 7 << 7 << keys("Ctrl+/") << "# 0123456789" + below << false;
        QTest::newRow("comment toggle onto a shorter row")
            << QStringLiteral("abcdefghij\nab\n0123456789") << 7 << 7 << keys("Ctrl+/")
            << QStringLiteral("# abcdefghij\nab\n0123456789") << false;
        QTest::newRow("comment toggle over rows")
            << rows << 3 << 16 << keys("Ctrl+/") << "# 0123456789\n# abcdefghij\nab\nklmnopqrst" << false;
        QTest::newRow("find bar: replace")
            << rows << 0 << 0 << QList {findAndReplace(QStringLiteral("2345"), QStringLiteral("X"), false)}
            << "01X6789" + below << false;
        QTest::newRow("find bar: replace all")
            << rows << 6 << 6 << QList {findAndReplace(QStringLiteral("3"), QStringLiteral("XYZ"), true)}
            << "012XYZ456789" + below << false;
    }

    void verticalMoves_fromWhereTheEditLeftTheCaret()
    {
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QList<Step>, edit);
        QFETCH(QString, edited);
        QFETCH(bool, qtHasTheEdit);

        auto editor = editorWith(text, {codeExtensionProvider<FindReplacePanel>()}, hashComments());
        putCaret(editor.get(), anchor, position);
        editor->resize(400, 200);
        editor->show();
        QPlainTextEdit reference;
        layOutAs(&reference, editor.get());
        reference.setPlainText(text);
        putCaret(&reference, anchor, position);
        reference.show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs)
                && QTest::qWaitForWindowExposed(&reference, testlimits::waitMs));

        // The caret and the signals so far, after the step named.
        struct Watch
        {
            QPlainTextEdit *editor;
            QSignalSpy moved {editor, &QPlainTextEdit::cursorPositionChanged};
            QSignalSpy selected {editor, &QPlainTextEdit::selectionChanged};
            QString after(const QString &step) const
            {
                const QTextCursor caret = editor->QPlainTextEdit::textCursor();
                return QStringLiteral("after %1: caret %2-%3, %4 moves, %5 selection changes")
                    .arg(step)
                    .arg(caret.anchor())
                    .arg(caret.position())
                    .arg(moved.count())
                    .arg(selected.count());
            }
        };
        Watch watched {editor.get()};
        Watch qt {&reference};
        for (qsizetype i = 0; i < edit.size(); ++i) {
            edit.at(i)(editor.get());
            if (qtHasTheEdit) {
                edit.at(i)(&reference);
                const QString step = QStringLiteral("edit step %1").arg(i);
                QCOMPARE(watched.after(step), qt.after(step));
            }
        }
        QCOMPARE(editor->toPlainText(), edited);
        if (!qtHasTheEdit) {
            reference.setPlainText(edited);
            putCaret(&reference, editor->textCursor().anchor(), editor->textCursor().position());
            for (QSignalSpy *spy : {&watched.moved, &watched.selected, &qt.moved, &qt.selected})
                spy->clear();
        }
        QCOMPARE(reference.toPlainText(), edited);

        // Down, back up, then down through the short row and back.
        const Qt::Key moves[]
            = {Qt::Key_Down, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Up, Qt::Key_Up};
        for (qsizetype i = 0; i < qsizetype(std::size(moves)); ++i) {
            QTest::keyClick(editor.get(), moves[i]);
            QTest::keyClick(&reference, moves[i]);
            const QString step = QStringLiteral("move %1 (%2)").arg(i).arg(QKeySequence(moves[i]).toString());
            QCOMPARE(watched.after(step), qt.after(step));
        }
    }

    // An edit that moves the caret while it is out of view leaves the view where it
    // is; Up and Down, and copies of the caret, still go from where the caret stands.
    void verticalMoves_afterAnEditOutOfView_data()
    {
        QTest::addColumn<QList<Step>>("edit");
        QTest::addColumn<bool>("viewKept");

        QTest::newRow("typed") << keys("A") << false;
        QTest::newRow("find bar: replace all")
            << QList {findAndReplace(QStringLiteral("3"), QStringLiteral("XY"), true)} << true;
    }

    void verticalMoves_afterAnEditOutOfView()
    {
        QFETCH(QList<Step>, edit);
        QFETCH(bool, viewKept);

        const QString text = QStringList(100, QStringLiteral("0123456789")).join(u'\n');
        auto editor = editorWith(text, {codeExtensionProvider<FindReplacePanel>()});
        editor->resize(400, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        putCaret(editor.get(), 80 * 11 + 6, 80 * 11 + 6);
        editor->verticalScrollBar()->setValue(0);
        QVERIFY(!editor->isCursorInVisibleArea(editor->QPlainTextEdit::textCursor()));

        QSignalSpy scrolled(editor.get(), &QScrivane::contentScrolled);
        for (const Step &step : std::as_const(edit))
            step(editor.get());
        if (viewKept)
            QCOMPARE(scrolled.count(), 0);
        const QTextCursor caret = editor->QPlainTextEdit::textCursor();
        QCOMPARE(caret.blockNumber(), 80);
        QCOMPARE(caret.positionInBlock(), 7);

        QPlainTextEdit reference;
        layOutAs(&reference, editor.get());
        reference.setPlainText(editor->toPlainText());
        putCaret(&reference, caret.position(), caret.position());
        QTextCursor below = reference.textCursor();
        below.movePosition(QTextCursor::Down);

        QTextCursor copy = editor->textCursor();
        copy.movePosition(QTextCursor::Down);
        QCOMPARE(copy.position(), below.position());
        QTest::keyClick(editor.get(), Qt::Key_Down);
        QCOMPARE(editor->QPlainTextEdit::textCursor().position(), below.position());
        QVERIFY(editor->isCursorInVisibleArea(editor->QPlainTextEdit::textCursor()));
    }

    // Keys handed to the editing rules.
    void dispatch_toTheRules_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedAnchor");
        QTest::addColumn<int>("expectedPosition");

        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const QString indentation = QStringLiteral("indentation edits");
        QTest::newRow("tab indents") << int(Qt::Key_Tab) << none << "ab" << 0 << 0 << indentation << "    ab"
                                     << 4 << 4;
        QTest::newRow("backtab unindents")
            << int(Qt::Key_Backtab) << shift << "    ab" << 6 << 6 << indentation << "ab" << 2 << 2;
        QTest::newRow("backspace undents")
            << int(Qt::Key_Backspace) << none << "      ab" << 6 << 6 << indentation << "    ab" << 4 << 4;
        QTest::newRow("backspace tries the undent first")
            << int(Qt::Key_Backspace) << none << "()" << 1 << 1 << indentation << "" << 0 << 0;
        QTest::newRow("typed text tries auto-closing")
            << int(Qt::Key_ParenLeft) << shift << "foo" << 3 << 3 << "auto-closing pairs"
            << "foo()" << 4 << 4;
        QTest::newRow("typed text over a selection tries auto-surrounding")
            << int(Qt::Key_ParenLeft) << shift << "abc" << 0 << 3 << "auto-surrounding pairs"
            << "(abc)" << 1 << 4;
        QTest::newRow("a letter over a selection replaces it")
            << int(Qt::Key_X) << none << "abc" << 0 << 3 << "auto-surrounding pairs"
            << "x" << 1 << 1;
        QTest::newRow("home") << int(Qt::Key_Home) << none << "    ab" << 6 << 6 << "smart Home"
                              << "    ab" << 4 << 4;
        QTest::newRow("shift home selects")
            << int(Qt::Key_Home) << shift << "    ab" << 6 << 6 << "smart Home"
            << "    ab" << 6 << 4;
        QTest::newRow("return") << int(Qt::Key_Return) << none << "ab" << 2 << 2 << "smart Enter"
                                << "ab\n"
                                << 3 << 3;
        QTest::newRow("keypad enter acts as return")
            << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "ab" << 2 << 2 << "smart Enter"
            << "ab\n"
            << 3 << 3;
        QTest::newRow("shift return opens the next line")
            << int(Qt::Key_Return) << shift << "abcd" << 2 << 2 << "smart Enter"
            << "abcd\n"
            << 5 << 5;
        QTest::newRow("ctrl+/ toggles the comment")
            << int(Qt::Key_Slash) << int(Qt::ControlModifier) << "ab\ncd" << 0 << 0 << "comment toggling"
            << "# ab\ncd" << -1 << -1;
        QTest::newRow("ctrl+/ typed with altgr toggles the comment")
            << int(Qt::Key_Slash) << int(Qt::ControlModifier | Qt::GroupSwitchModifier) << "ab\ncd" << 0 << 0
            << "comment toggling"
            << "# ab\ncd" << -1 << -1;
    }

    void dispatch_toTheRules()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, text);
        QFETCH(int, anchor);
        QFETCH(int, position);
        QFETCH(QString, rule);
        QFETCH(QString, expected);
        QFETCH(int, expectedAnchor);
        QFETCH(int, expectedPosition);

        auto editor = editorWith(text, none, hashComments());
        select(editor.get(), anchor, position);
        const MessageLog messages;
        QTest::keyClick(editor.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        verifyRuleOrResult(messages, rule, editor.get(), text, expected, expectedAnchor, expectedPosition);
    }

    void actions_orderTextsAndShortcuts()
    {
        auto editor = editorWith();
        const QList<::QAction *> actions = editor->actions();
        QCOMPARE(actions.size(), 11);
        const QList<varnel::QAction *> expected
            = {editor->_undoAction,      editor->_redoAction,         editor->_cutAction,
               editor->_pasteAction,     editor->_copyAction,         editor->_selectAllAction,
               editor->_foldAction,      editor->_unfoldAction,       editor->_foldAllAction,
               editor->_unfoldAllAction, editor->_toggleCommentAction};
        QStringList texts;
        QStringList shortcuts;
        for (qsizetype i = 0; i < actions.size(); ++i) {
            QCOMPARE(actions[i], expected[i]);
            QCOMPARE(actions[i]->parent(), editor.get());
            QCOMPARE(actions[i]->shortcutContext(), Qt::WidgetShortcut);
            QCOMPARE(actions[i]->icon().isNull(), i >= 5);
            texts << actions[i]->text();
            shortcuts << actions[i]->shortcut().toString(QKeySequence::PortableText);
        }
        QCOMPARE(texts,
                 (QStringList {"Undo", "Redo", "Cut", "Paste", "Copy", "Select All", "Fold", "Unfold",
                               "Fold All", "Unfold All", ""}));
        QCOMPARE(shortcuts,
                 (QStringList {"Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+X", "Ctrl+V", "Ctrl+C", "Ctrl+A", "Ctrl+-",
                               "Ctrl+=", "Ctrl+Shift+-", "Ctrl+Shift+=", "Ctrl+/"}));
    }

    void actions_enabledStates()
    {
        auto editor = plainEditorWith();
        QVERIFY(!editor->_undoAction->isEnabled() && !editor->_redoAction->isEnabled());
        QVERIFY(editor->_copyAction->isEnabled() && editor->_cutAction->isEnabled()
                && editor->_pasteAction->isEnabled());

        QTest::keyClick(editor.get(), Qt::Key_A);
        QVERIFY(editor->_undoAction->isEnabled());
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(editor->toPlainText().isEmpty());
        QVERIFY(!editor->_undoAction->isEnabled() && editor->_redoAction->isEnabled());
        QTest::keyClick(editor.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(editor->toPlainText(), QStringLiteral("a"));

        // Copy follows the selection once one has come and gone; cut and paste stay.
        select(editor.get(), 0, 1);
        select(editor.get(), 1, 1);
        QVERIFY(!editor->_copyAction->isEnabled());
        QVERIFY(editor->_cutAction->isEnabled() && editor->_pasteAction->isEnabled());

        // A document with history starts with Undo enabled.
        QTextDocumentEx document;
        QTextCursor(&document).insertText(QStringLiteral("x"));
        const QScrivane withHistory(&document, PLAIN_TEXT_FEATURES, none);
        QVERIFY(withHistory._undoAction->isEnabled());
    }

    void contextMenu_sectionsAndShowing()
    {
        auto editor = editorWith(QStringLiteral("text"));
        QOrbilist *menu = editor->_contextMenu.get();
        QVERIFY(menu && !menu->parent());
        QCOMPARE(menu->sections(), (QStringList {"undo-redo", "cut-paste-copy", "select"}));
        QCOMPARE(rowsOf(menu),
                 (QStringList {"--", "Undo", "Redo", "--", "Cut", "Paste", "Copy", "--", "Select All"}));

        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        const QPoint local(5, 5);
        const QPoint global = editor->viewport()->mapToGlobal(local);
        QContextMenuEvent event(QContextMenuEvent::Mouse, local, global);
        QApplication::sendEvent(editor->viewport(), &event);
        QVERIFY(menu->isVisible());
        QVERIFY(!editor->_undoAction->isEnabled()); // shown disabled: no undo step
        const QPoint listTopLeft = menu->findChild<MenuActionListWidget *>()->mapToGlobal(QPoint(0, 0));
        QVERIFY((listTopLeft - global).manhattanLength() <= 2);
        const QList<QWidget *> popups = QApplication::topLevelWidgets();
        for (QWidget *widget : popups)
            QVERIFY(widget == menu || !qobject_cast<QMenu *>(widget) || !widget->isVisible());
        menu->hide();
    }

    void fold_actionsFollowTheCaretAndTheShownDocument()
    {
        auto editor = editorWith(QStringLiteral("a\nb\nc\nd"));
        QTextDocumentEx *first = editor->document();
        first->setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        first->setBlockUserData(2, QStringLiteral("fold"), QFoldRegionPtr::create(2));

        select(editor.get(), 4, 4); // block 2
        QTest::keyClick(editor.get(), Qt::Key_Minus, Qt::ControlModifier);
        QVERIFY(first->foldRegionAt(2)->folded && !first->foldRegionAt(0)->folded);
        QTest::keyClick(editor.get(), Qt::Key_Minus, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(first->foldRegionAt(0)->folded);
        QTest::keyClick(editor.get(), Qt::Key_Equal, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!first->foldRegionAt(0)->folded && !first->foldRegionAt(2)->folded);

        // Fold All follows the document shown now; the first one may be gone.
        auto *second = new QTextDocumentEx(editor.get());
        second->setPlainText(QStringLiteral("x\ny"));
        second->setBlockUserData(0, QStringLiteral("fold"), QFoldRegionPtr::create(2));
        editor->setDocument(second);
        delete first;
        editor->_foldAllAction->trigger();
        QVERIFY(second->foldRegionAt(0)->folded);
        editor->_unfoldAllAction->trigger();
        QVERIFY(!second->foldRegionAt(0)->folded);
    }

    void shortcuts_twoEditorsInOneWindow()
    {
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        QStringList logA;
        QStringList logB;
        auto *a = new QScrivane(nullptr, PLAIN_TEXT_FEATURES, {spy<Spy<1, 'A'>>(&logA)});
        auto *b = new QScrivane(nullptr, PLAIN_TEXT_FEATURES, {spy<Spy<1, 'B'>>(&logB)});
        layout->addWidget(a);
        layout->addWidget(b);
        a->setPlainText(QStringLiteral("left"));
        b->setPlainText(QStringLiteral("right"));
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, testlimits::waitMs));

        const MessageLog messages;
        QSignalSpy selectAllA(a->_selectAllAction, &::QAction::triggered);
        QSignalSpy selectAllB(b->_selectAllAction, &::QAction::triggered);
        for (QScrivane *editor : {a, b}) {
            editor->setFocus();
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), editor, testlimits::waitMs);
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        }
        QCOMPARE(selectAllA.size(), 1);
        QCOMPARE(selectAllB.size(), 1);
        QCOMPARE(selectionOf(a), (std::pair {0, 4}));
        QCOMPARE(selectionOf(b), (std::pair {0, 5}));
        // The keys came through each editor's key handling: its extension saw them.
        QCOMPARE(logA, (QStringList {"A>A", "A<A"}));
        QCOMPARE(logB, (QStringList {"B>A", "B<A"}));
        QVERIFY2(messages.find(QStringLiteral("Ambiguous")).isEmpty(),
                 qPrintable(messages.messages.join(u'\n')));

        // Read-only, the editor still takes its actions' keys, and only those.
        b->setReadOnly(true);
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_A, Qt::ControlModifier);
        override.ignore();
        QApplication::sendEvent(b, &override);
        QVERIFY(override.isAccepted());
        QKeyEvent keypad(QEvent::ShortcutOverride, Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier);
        keypad.ignore();
        QApplication::sendEvent(b, &keypad);
        QVERIFY(keypad.isAccepted());
        QKeyEvent altGr(QEvent::ShortcutOverride, Qt::Key_Equal,
                        Qt::ControlModifier | Qt::GroupSwitchModifier);
        altGr.ignore();
        QApplication::sendEvent(b, &altGr);
        QVERIFY(altGr.isAccepted());
        QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_K, Qt::ControlModifier);
        other.ignore();
        QApplication::sendEvent(b, &other);
        QVERIFY(!other.isAccepted());
        select(b, 1, 1);
        logB.clear();
        QTest::keyClick(b, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectionOf(b), (std::pair {0, 5}));
        QCOMPARE(logB, (QStringList {"B>A", "B<A"}));
        QCOMPARE(selectAllA.size(), 1);
    }

    void selectionRegionRects_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        // Per rectangle: block number, first and last column covered.
        QTest::addColumn<QList<QList<int>>>("expected");

        QTest::newRow("no selection") << "abc" << 1 << 1 << QList<QList<int>> {};
        QTest::newRow("one glyph run") << "abcdef" << 1 << 4 << QList<QList<int>> {{0, 1, 4}};
        QTest::newRow("three lines") << "abcd\nefgh\nijkl" << 2 << 12
                                     << QList<QList<int>> {{0, 2, 4}, {1, 0, 4}, {2, 0, 2}};
        QTest::newRow("empty line gives none")
            << "ab\n\ncd" << 1 << 5 << QList<QList<int>> {{0, 1, 2}, {2, 0, 1}};
        QTest::newRow("ends at a block start") << "ab\ncd" << 0 << 3 << QList<QList<int>> {{0, 0, 2}};
        QTest::newRow("only a line break") << "ab\ncd" << 2 << 3 << QList<QList<int>> {};
        QTest::newRow("backward selection") << "abcdef" << 4 << 1 << QList<QList<int>> {{0, 1, 4}};
    }

    void selectionRegionRects()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QList<QList<int>>, expected);

        auto editor = editorWith(text);
        editor->resize(300, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        const QPenpoint cursor = editor->textCursor(start, end);
        const QList<QRectF> rects = editor->selectionRegionRects(cursor);
        QCOMPARE(rects.size(), expected.size());
        for (qsizetype i = 0; i < rects.size(); ++i) {
            const int block = expected[i][0];
            // Where the editor draws those columns: its cursor rectangles.
            const QRect from = editor->cursorRect(editor->textCursor(QTextPoint {block, expected[i][1]}));
            const QRect to = editor->cursorRect(editor->textCursor(QTextPoint {block, expected[i][2]}));
            QVERIFY2(qAbs(rects[i].left() - from.left()) <= 1, qPrintable(QString::number(rects[i].left())));
            QVERIFY(qAbs(rects[i].right() - to.left()) <= 1);
            QVERIFY(qAbs(rects[i].top() - from.top()) <= 1);
            QCOMPARE(rects[i].height(),
                     editor->document()->findBlockByNumber(block).layout()->lineAt(0).height());
        }
        QCOMPARE(editor->textCursor().anchor(), 0); // nothing moved
    }

    // A range across runs of both directions covers exactly its characters' glyphs,
    // wherever the bidi algorithm puts them: column by column, a pixel lies in a
    // rectangle where Qt's own hit test finds a character of the range.
    void selectionRegionRects_mixedDirections_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");

        const QString arabic = QString::fromUtf8("x = مرحبا + 1");
        QTest::newRow("into an Arabic run") << arabic << 2 << 11;
        QTest::newRow("an Arabic word") << arabic << 4 << 9;
        QTest::newRow("out of an Arabic run") << arabic << 6 << 13;
        const QString names = QString::fromUtf8("call(name, שם, اسم)");
        QTest::newRow("Latin into Hebrew") << names << 5 << 13;
        QTest::newRow("Hebrew to Arabic") << names << 11 << 18;
        QTest::newRow("Hebrew line, over a tab") << QString::fromUtf8("שלום\tab = 1;") << 2 << 7;
        QTest::newRow("left-to-right line, over a tab") << QString::fromUtf8("x\tمرحبا\ty") << 0 << 4;
    }

    void selectionRegionRects_mixedDirections()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);

        auto editor = editorWith(text);
        editor->resize(400, 200);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        const QList<QRectF> rects = editor->selectionRegionRects(editor->textCursor(start, end));
        const QTextBlock block = editor->document()->firstBlock();
        const QTextLine line = block.layout()->lineAt(0);
        const QPointF origin = editor->blockBoundingGeometry(block).topLeft() + editor->contentOffset();
        for (const QRectF &rect : rects) {
            QCOMPARE(rect.top(), origin.y() + line.y());
            QCOMPARE(rect.height(), line.height());
        }
        const auto nearEdge = [&rects](qreal x) {
            return std::any_of(rects.cbegin(), rects.cend(), [x](const QRectF &rect) {
                return std::abs(x - rect.left()) < 1 || std::abs(x - rect.right()) < 1;
            });
        };
        QStringList wrong;
        for (qreal x = line.x() + 0.5; x < line.x() + line.naturalTextWidth(); x += 1) {
            const qreal viewportX = origin.x() + x;
            if (nearEdge(viewportX))
                continue;
            const int character = line.xToCursor(x, QTextLine::CursorOnCharacter);
            const bool inRange = character >= start && character < end;
            const bool covered = std::any_of(rects.cbegin(), rects.cend(), [&](const QRectF &rect) {
                return rect.contains(QPointF(viewportX, rect.center().y()));
            });
            if (covered != inRange)
                wrong << QStringLiteral("x %1 (character %2%3)")
                             .arg(viewportX)
                             .arg(character)
                             .arg(covered ? QStringLiteral(", covered") : QString());
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", ")));
    }

    void selectionRegionRects_followScrolling()
    {
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("line %1 %2").arg(i).arg(QString(40, u'x'));
        auto editor = editorWith(lines.join(u'\n'));
        delete editor->_scrollDelegate.data();
        editor->setCenterOnScroll(false);
        editor->resize(200, 150);
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs));
        const QPenpoint line2 = editor->textCursor(QTextPoint {2, 0}, QTextPoint {2, 40});
        const QRectF before = editor->selectionRegionRects(line2).value(0);
        const QPenpoint start = editor->textCursor(QTextPoint {2, 0});

        editor->verticalScrollBar()->setValue(5);
        QCoreApplication::processEvents();
        const QRectF after = editor->selectionRegionRects(line2).value(0);
        QVERIFY(after.top() < before.top());
        QCOMPARE(after.top(), qreal(editor->cursorRect(start).top())); // where the editor draws it
        QVERIFY(after.top() < 0); // above the view, not clipped
        QCOMPARE(after.width(), before.width());
        QVERIFY(before.right() > editor->viewport()->width()); // wider than the view

        editor->horizontalScrollBar()->setValue(30);
        QCoreApplication::processEvents();
        QCOMPARE(editor->selectionRegionRects(line2).value(0).left(), after.left() - 30);
        // A line far below the view is laid out and measured all the same.
        const QPenpoint last = editor->textCursor(QTextPoint {59, 0}, QTextPoint {59, 4});
        QCOMPARE(editor->selectionRegionRects(last).size(), 1);
    }

    void passThroughs_completionItems()
    {
        auto editor = editorWith();
        QVERIFY_THROWS_EXCEPTION(RuntimeError, editor->setCompletionItems({}));
        editor->installExtension(codeExtensionProvider<NamedCompleter>());
        const QList<QCodeCompletionItemPtr> items {
            QCodeCompletionItemPtr::create(QStringLiteral("label"), std::nullopt)};
        QVERIFY_THROWS_EXCEPTION(RuntimeError, editor->setCompletionItems(items));
    }

    void passThroughs_decorationsFindTheirExtensionAnew()
    {
        auto editor = editorWith(QStringLiteral("abc"), {codeExtensionProvider<CodeDecorator>()});
        const QDecorationType type = QStringLiteral("marks");
        QTextCharFormat format;
        format.setFontWeight(QFont::Bold);
        editor->setDecorations(type, {QTextDecoration(editor->document(), 0, 2, format)});
        QCOMPARE(editor->decorations(type).size(), 1);
        QVERIFY(editor->decorationTypes().contains(type));

        editor->uninstallExtension(CodeDecorator::A_NAME);
        QVERIFY(editor->decorations(type).isEmpty() && editor->decorationTypes().isEmpty());
        editor->setDecorations(type, {QTextDecoration(editor->document(), 0, 1, format)});
        editor->unsetDecorations(type);

        editor->installExtension(codeExtensionProvider<CodeDecorator>());
        QVERIFY(editor->decorations(type).isEmpty());
        editor->setDecorations(type, {QTextDecoration(editor->document(), 1, 2, format)});
        QCOMPARE(editor->extension<CodeDecorator>()->decorations(type).size(), 1);
        editor->unsetDecorations(type);
        QVERIFY(editor->decorations(type).isEmpty());
    }
};

QTEST_MAIN(TestScrivaneInteraction)
#include "tst_scrivane_interaction.moc"
