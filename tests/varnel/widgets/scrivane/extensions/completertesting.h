// Helpers shared by the completer's tests: a shown editor with the completer alone,
// a host that answers its requests (inside the signal or from a zero timer), and a
// small key-script language for typing into it.
#pragma once

#include "testlimits.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QCursor>
#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>

#include <memory>

namespace completertesting {

using namespace varnel;

/// A word is a run of letters, digits and underscores; "." asks for completion.
inline QLanguageFeaturesPtr features()
{
    static const QLanguageFeaturesPtr shared = [] {
        auto own = std::make_shared<QLanguageFeatures>(*PLAIN_TEXT_FEATURES);
        own->wordPattern = QStringLiteral("\\w+");
        own->autoCompletionTriggerCharacters = {QStringLiteral(".")};
        return QLanguageFeaturesPtr(std::move(own));
    }();
    return shared;
}

/// What the host proposes unless a test says otherwise, in the host's order.
inline const QStringList LABELS = {QStringLiteral("format"), QStringLiteral("foobar"), QStringLiteral("fold"),
                                   QStringLiteral("for_each")};

inline QList<QCodeCompletionItemPtr> itemsOf(const QStringList &labels)
{
    QList<QCodeCompletionItemPtr> items;
    for (const QString &label : labels)
        items << QCodeCompletionItemPtr::create(label, std::nullopt);
    return items;
}

/// text with "|" where the caret stands.
inline void setTextWithCaret(QScrivane &editor, const QString &text)
{
    const int caret = int(text.indexOf(u'|'));
    QString plain = text;
    plain.remove(caret, 1);
    editor.setPlainText(plain);
    editor.setTextCursor(editor.textCursor(caret));
}

/// The editor's text with "|" at the caret.
inline QString textWithCaret(const QScrivane &editor)
{
    QString text = editor.toPlainText();
    text.insert(editor.textCursor().position(), u'|');
    return text;
}

/// An editor with the completer alone, shown, active and focused.
inline std::unique_ptr<QScrivane> completerEditor(const QString &text = QStringLiteral("|"))
{
    auto editor = std::make_unique<QScrivane>(
        nullptr, features(), QList<QCodeExtensionProvider> {codeExtensionProvider<CompleterExtension>()});
    editor->resize(400, 300);
    editor->move(100, 100);
    setTextWithCaret(*editor, text);
    editor->show();
    editor->activateWindow();
    editor->setFocus();
    if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
        return nullptr;
    return editor;
}

/// Moves window so that its frame's top-left corner is at topLeft; false when the
/// window system leaves it elsewhere.
inline bool moveFrame(QWidget *window, const QPoint &topLeft)
{
    window->move(topLeft);
    return QTest::qWaitFor([&] { return window->frameGeometry().topLeft() == topLeft; }, testlimits::waitMs);
}

/// Gives the editor a last line of blanks, wider than its view, after lines enough
/// to fill the view when `belowOthers` holds, and puts the caret in it at the first
/// blank whose left edge lies at or right of x (global), with that line scrolled to
/// the bottom of the view; false when no blank lies there.
inline bool caretInBlanks(QScrivane &editor, bool belowOthers, int x)
{
    const QString lines = belowOthers ? QStringLiteral("line\n").repeated(100) : QString();
    editor.setPlainText(lines + QString(400, u' '));
    const int lineStart = int(lines.size());
    const int left = editor.viewport()->mapFromGlobal(QPoint(x, 0)).x();
    for (int column = 0; column < 400; ++column) {
        if (editor.cursorRect(editor.textCursor(lineStart + column)).left() >= left) {
            editor.setTextCursor(editor.textCursor(lineStart + column));
            QScrollBar *bar = editor.verticalScrollBar();
            for (int value = bar->minimum(); value < bar->maximum(); ++value) {
                bar->setValue(value);
                if (editor.cursorRect().bottom() < editor.viewport()->height())
                    break;
            }
            return true;
        }
    }
    return false;
}

/// Where the caret at position stands, as a rectangle on the screen as tall as its
/// line.
inline QRect lineOnScreen(const QScrivane &editor, int position)
{
    const QRect rect = editor.cursorRect(editor.textCursor(position));
    return QRect(editor.viewport()->mapToGlobal(rect.topLeft()), rect.size());
}

inline CompleterExtension *completerOf(const QScrivane &editor)
{
    return editor.extension<CompleterExtension>();
}

inline CompleterPopover *popoverOf(const QScrivane &editor)
{
    return completerOf(editor)->_popover;
}

/// The label of the pop-over's current row, or empty without one or while hidden.
inline QString currentLabel(const QScrivane &editor)
{
    const CompleterPopover *popover = popoverOf(editor);
    const QCodeCompletionItemPtr item = popover->selectedItem();
    return popover->isVisible() && item ? item->label : QString();
}

/// Answers every completion request with labels, inside the signal or from a zero
/// timer, and records the caret positions it was asked at.
class Host : public QObject
{
public:
    enum Mode { AtOnce, Later };

    Host(QScrivane *editor, Mode mode, QStringList labels = LABELS)
        : editor(editor)
        , mode(mode)
        , labels(std::move(labels))
    {
        connect(editor, &QScrivane::completionRequested, this, [this](const QPenpoint &cursor) {
            requests << cursor.position();
            if (this->mode == AtOnce)
                answer();
            else
                QTimer::singleShot(0, this, [this] { answer(); });
        });
    }

    void answer() { editor->setCompletionItems(itemsOf(labels)); }

    QScrivane *editor;
    Mode mode;
    QStringList labels;
    QList<int> requests;
};

/// A double click at pos of widget, with the pointer there, as a window system
/// delivers it: press, release, press, double click, release (to a widget still
/// there).
inline void doubleClick(QWidget *widget, const QPoint &pos)
{
    QCursor::setPos(widget->mapToGlobal(pos));
    QTest::mouseClick(widget, Qt::LeftButton, {}, pos);
    QTest::mousePress(widget, Qt::LeftButton, {}, pos);
    const QPointer<QWidget> alive = widget;
    QTest::mouseDClick(widget, Qt::LeftButton, {}, pos);
    if (alive)
        QTest::mouseRelease(widget, Qt::LeftButton, {}, pos);
}

/// Lets a host's zero-timer answers arrive.
inline void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

/// Types text as a keyboard does, each key to the window that holds the focus, and
/// lets answers arrive after each; false when no window holds it.
inline bool typeToFocusWindow(const QString &text)
{
    for (const QChar c : text) {
        QWindow *focus = QGuiApplication::focusWindow();
        if (!focus)
            return false;
        QTest::keyClick(focus, c.toLatin1());
        settle();
    }
    return true;
}

/// The same for one named key.
inline bool typeToFocusWindow(Qt::Key key)
{
    QWindow *focus = QGuiApplication::focusWindow();
    if (!focus)
        return false;
    QTest::keyClick(focus, key);
    settle();
    return true;
}

/// Types script into the editor one key at a time, letting answers arrive after
/// each. Plain characters are typed as they stand; a name in angle brackets is a
/// key: <Enter> (Return), <KP-Enter>, <S-Enter>, <C-Enter>, <Tab>, <S-Tab>, <Esc>,
/// <S-Esc>, <Up>, <Down>, <S-Down>, <Left>, <Right>, <BS>, <C-f>, <A-f>, <M-f>,
/// <KP-1>, <KP-.>, <C-z>, <S-F> (an upper-case F), <AG-a> (AltGr+A of a Polish
/// keyboard, an a with ogonek), <AG-Enter>; <RO> makes the editor read-only. Returns
/// false on a name it does not know.
inline bool type(QScrivane &editor, const QString &script)
{
    struct Named
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        char ascii = 0; // typed with this text instead of the key's own
        const char16_t *text = nullptr; // the same, beyond Latin-1
    };
    static const Named keys[] = {
        {"Enter", Qt::Key_Return, Qt::NoModifier},
        {"KP-Enter", Qt::Key_Enter, Qt::KeypadModifier},
        {"S-Enter", Qt::Key_Return, Qt::ShiftModifier},
        {"C-Enter", Qt::Key_Return, Qt::ControlModifier},
        {"Tab", Qt::Key_Tab, Qt::NoModifier},
        {"S-Tab", Qt::Key_Backtab, Qt::ShiftModifier},
        {"Esc", Qt::Key_Escape, Qt::NoModifier},
        {"S-Esc", Qt::Key_Escape, Qt::ShiftModifier},
        {"Up", Qt::Key_Up, Qt::NoModifier},
        {"Down", Qt::Key_Down, Qt::NoModifier},
        {"S-Down", Qt::Key_Down, Qt::ShiftModifier},
        {"Left", Qt::Key_Left, Qt::NoModifier},
        {"Right", Qt::Key_Right, Qt::NoModifier},
        {"BS", Qt::Key_Backspace, Qt::NoModifier},
        {"C-f", Qt::Key_F, Qt::ControlModifier},
        {"A-f", Qt::Key_F, Qt::AltModifier},
        {"M-f", Qt::Key_F, Qt::MetaModifier},
        {"KP-1", Qt::Key_1, Qt::KeypadModifier},
        {"KP-.", Qt::Key_Period, Qt::KeypadModifier},
        {"AG-a", Qt::Key(0x104), Qt::GroupSwitchModifier, 0, u"\u0105"},
        {"AG-Enter", Qt::Key_Return, Qt::GroupSwitchModifier},
        {"C-z", Qt::Key_Z, Qt::ControlModifier},
        {"S-F", Qt::Key_F, Qt::ShiftModifier, 'F'},
    };
    for (qsizetype i = 0; i < script.size(); ++i) {
        if (script[i] != u'<') {
            QTest::keyClick(&editor, script[i].toLatin1());
            settle();
            continue;
        }
        const qsizetype end = script.indexOf(u'>', i);
        const QString name = script.mid(i + 1, end - i - 1);
        i = end;
        if (name == QLatin1String("RO")) {
            editor.setReadOnly(true);
            continue;
        }
        const auto found = std::find_if(std::begin(keys), std::end(keys),
                                        [&](const Named &key) { return name == QLatin1String(key.name); });
        if (found == std::end(keys))
            return false;
        if (found->text)
            QTest::sendKeyEvent(QTest::Click, &editor, found->key, QString::fromUtf16(found->text),
                                found->modifiers);
        else if (found->ascii)
            QTest::keyClick(&editor, found->ascii, found->modifiers);
        else
            QTest::keyClick(&editor, found->key, found->modifiers);
        settle();
    }
    return true;
}

} // namespace completertesting
