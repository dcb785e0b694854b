#include "varnel/widgets/scrivane/extensions/completerextension.h"

#include "varnel/clamp_p.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrivane/scrivane_p.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

namespace varnel {

namespace {

// The one printable, non-blank character that a key typed (its text without
// surrounding blanks, one code point), with no modifier or with Shift alone, as the
// editor types it (from the keypad or with AltGr too); none for anything else.
std::optional<QString> typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = detail::chordModifiers(event->modifiers());
    if (modifiers != Qt::NoModifier && modifiers != Qt::ShiftModifier)
        return std::nullopt;
    const QString text = event->text().trimmed();
    char32_t c = 0;
    if (text.size() == 1 && !text.front().isSurrogate())
        c = text.front().unicode();
    else if (text.size() == 2 && text.front().isHighSurrogate() && text.back().isLowSurrogate())
        c = QChar::surrogateToUcs4(text.front(), text.back());
    else
        return std::nullopt;
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Separator_Space:
        return std::nullopt;
    default:
        break;
    }
    if (QChar::isSpace(c))
        return std::nullopt;
    return text;
}

// A keyboard sends a modifier's own press before the combination it starts; that
// press is no key of its own to the completer.
bool isModifierAlone(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L: // the Meta key under X11
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

// Where the list of the given size goes beside the caret's line (line, global):
// below it where it fits, else above it, else on the side with more room, cut to
// that room. Below, its top edge lies on the line's last pixel row; above, its
// bottom edge lies right above the line. Its left edge lies the list's margin left
// of the line's start, moved as far as needed to keep it within the area. Without
// an area it goes below, where it is.
QRect besideTheLine(const QRect &line, QSize size, const QRect &area)
{
    // In 64 bits: an editor's window may stand anywhere, near the ends of the int
    // range too.
    const qint64 x = qint64(line.left()) - Q_MARGIN_MEDIUM;
    const qint64 below = line.bottom();
    if (!area.isValid())
        return QRect(QPoint(clampToInt(x), clampToInt(below)), size);
    size = size.boundedTo(area.size());
    const qint64 roomBelow = qint64(area.bottom()) + 1 - below;
    const qint64 roomAbove = qint64(line.top()) - area.top();
    qint64 height = size.height();
    const bool above = height > roomBelow && (height <= roomAbove || roomAbove > roomBelow);
    if (height > (above ? roomAbove : roomBelow))
        height = std::max<qint64>(above ? roomAbove : roomBelow, 1);
    size.setHeight(int(height));
    qint64 y = above ? qint64(line.top()) - height : below;
    // A line off the area (an editor's window partly off the screen) leaves the list
    // at the area's edge, still clear of the line.
    y = std::clamp<qint64>(y, area.top(), qint64(area.bottom()) + 1 - height);
    const qint64 left = std::clamp<qint64>(x, area.left(), qint64(area.right()) + 1 - size.width());
    return QRect(QPoint(clampToInt(left), clampToInt(y)), size);
}

} // namespace

CompleterExtension::CompleterExtension(QScrivane *editor)
    : QCodeExtension(editor)
    , _model(std::make_unique<CompletionListModel>())
{
    _popover = new CompleterPopover(this);
    _popover->setSourceModel(_model.get());
    connect(_popover, &CompleterPopover::itemDoubleClicked, this, [this](const QCodeCompletionItemPtr &item) {
        const QPointer<CompleterExtension> alive(this);
        _inListDoubleClick = true;
        detail::runGuarded("committing a completion", [&] { _commit(item); });
        if (alive)
            _inListDoubleClick = false;
    });
    _dismissFilter = std::make_unique<CompleterPopoverDismissFilter>(_popover, this);
    connect(editor, &QScrivane::contentScrolled, this, [this] { _deactivate(); });
    // Text an input method commits reaches the editor by no key press: the
    // proposals must still follow it, or the next Return would put a proposal for
    // the old word over the new text.
    connect(editor, &QPlainTextEdit::textChanged, this, &CompleterExtension::_followTextChange);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &CompleterExtension::_followTextChange);
}

CompleterExtension::~CompleterExtension()
{
    // The filter leaves the application first, so that no event reaches it with the
    // extension half gone; the pop-over goes before the proposals it shows.
    _dismissFilter.reset();
    if (_inListDoubleClick) {
        // A host's slot on the commit's edit deleted the completer: the list's own
        // double-click handler goes on once the commit returns, so the pop-over, with
        // the list, goes later.
        _popover->hide();
        _popover->setSourceModel(nullptr);
        _popover->setParent(nullptr);
        _popover->deleteLater();
    } else {
        delete _popover;
    }
}

void CompleterExtension::activate()
{ }

void CompleterExtension::deactivate()
{ }

void CompleterExtension::setFont(const QFont &font)
{
    _popover->setFont(font);
}

void CompleterExtension::showItems(const QList<QCodeCompletionItemPtr> &items)
{
    _model->setItems(items);
    const QScrivane *editor = this->editor();
    // A late answer must not open the pop-over, a window of its own, beside an editor
    // that has left the screen.
    if (!editor || !editor->isVisible() || !_popover->hasCandidates()) {
        _deactivate();
        return;
    }
    // Where the filter word began, as long as it still ends where the caret stood at
    // the request.
    const int anchor = _requestAtPosition - qcharCount(_popover->filterWord());
    const QRect rect = editor->cursorRect(editor->textCursor(anchor));
    const QRect line(editor->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    // The size it shows at: the one the user last gave it by its edges, else the one
    // it had before a screen too small cut it, else the one its layout gives it, laid
    // out now so that it is placed at that size before it first shows.
    if (!_popover->testAttribute(Qt::WA_Resized))
        _popover->adjustSize();
    QSize size = _popover->size();
    if (size == _placedSize)
        size = _wantedSize;
    // The screen that shows the caret, not the one that holds the middle of the
    // editor's window: a window may span two screens.
    QScreen *screen = QGuiApplication::screenAt(QPoint(line.left(), line.top() + line.height() / 2));
    if (!screen)
        screen = editor->screen();
    const QRect geometry = besideTheLine(line, size, screen ? screen->availableGeometry() : QRect());
    _wantedSize = size;
    _placedSize = geometry.size();
    // Placed before it shows, so that it never flashes at its last place.
    if (_popover->size() != geometry.size())
        _popover->resize(geometry.size());
    _popover->move(geometry.topLeft());
    _popover->show();
    _popover->selectNext();
}

bool CompleterExtension::editorEvent(QEvent *event)
{
    // The pop-over is a window of its own and would stay on screen without the
    // editor; the editor hears of its window being hidden or closed as well.
    if (event->type() == QEvent::Hide)
        _deactivate();
    return false;
}

bool CompleterExtension::beforeEditorKeyPressEvent(QKeyEvent *event)
{
    _flag = false;
    _inKeyPress = true;
    if (!_popover->isVisible())
        return false;
    const int key = event->key();
    // The keypad's Enter carries the keypad flag, and a key pressed while AltGr is
    // held the group switch: the same keys to the editor.
    const Qt::KeyboardModifiers modifiers = detail::chordModifiers(event->modifiers());
    switch (key) {
    case Qt::Key_Escape:
        if (modifiers != Qt::NoModifier)
            return false;
        _deactivate();
        break;
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Tab: {
        if (modifiers != Qt::NoModifier)
            return false;
        const QCodeCompletionItemPtr item = _popover->selectedItem();
        if (!item)
            return false;
        // Set first: a host's slot on the commit's edit may delete the completer.
        _flag = true;
        _commit(item);
        return true;
    }
    case Qt::Key_Up:
        _popover->selectPrev();
        break;
    case Qt::Key_Down:
        _popover->selectNext();
        break;
    default:
        return false;
    }
    _flag = true;
    return true;
}

void CompleterExtension::afterEditorKeyPressEvent(QKeyEvent *event)
{
    _inKeyPress = false;
    if (_flag || isModifierAlone(event))
        return;
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QString wordOnLeft = _wordOnLeftUnderCursor();
    _popover->setFilterWord(wordOnLeft);
    const std::optional<QString> typed = typedCharacter(event);
    const bool trigger = typed && editor->features().autoCompletionTriggerCharacters.contains(*typed);
    // A read-only editor's text cannot take a proposal: asking for one would only
    // show what cannot be inserted.
    const bool mayRequest = !editor->isReadOnly();
    // A host's slot on the request may delete the completer.
    const QPointer<CompleterExtension> alive(this);
    if (_popover->isVisible()) {
        // Closed before a trigger asks again, so that an answer given inside the
        // request is not closed right after it shows.
        if (!_popover->hasCandidates() || wordOnLeft.isEmpty())
            _deactivate();
        if (trigger && mayRequest)
            _requestCompletion();
    } else if (typed && (!wordOnLeft.isEmpty() || trigger) && mayRequest) {
        _requestCompletion();
    }
    if (!alive)
        return;
    if (_popover->hasCandidates())
        _popover->selectFirst();
}

void CompleterExtension::_followTextChange()
{
    if (_inKeyPress || _committing || !_popover->isVisible())
        return;
    const QString wordOnLeft = _wordOnLeftUnderCursor();
    // A change elsewhere in the text leaves the proposals, and the row the user
    // chose among them, as they are.
    if (wordOnLeft == _popover->filterWord())
        return;
    _popover->setFilterWord(wordOnLeft);
    if (!_popover->hasCandidates() || wordOnLeft.isEmpty())
        _deactivate();
    else
        _popover->selectFirst();
}

void CompleterExtension::_requestCompletion()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QPenpoint cursor = editor->textCursor();
    _requestAtPosition = cursor.position();
    Q_EMIT editor->completionRequested(cursor);
}

const QRegularExpression &CompleterExtension::_wordRegex() const
{
    const QString &pattern = editor()->features().wordPattern;
    if (_wordPatternSource != pattern) {
        _wordPatternSource = pattern;
        _wordRegexCache = QRegularExpression(pattern, QRegularExpression::UseUnicodePropertiesOption);
    }
    return _wordRegexCache;
}

CompleterExtension::WordMatch CompleterExtension::_matchAtCaret() const
{
    WordMatch found;
    const QScrivane *editor = this->editor();
    if (!editor)
        return found;
    const QPenpoint cursor = editor->textCursor();
    const QTextBlock block = cursor.block();
    found.blockPosition = block.position();
    found.column = cursor.position() - found.blockPosition;
    const QRegularExpression &regex = _wordRegex();
    if (!regex.isValid())
        return found; // a pattern that does not compile finds no word
    const QString text = block.text();
    QRegularExpressionMatchIterator matches = regex.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedStart() > found.column)
            break;
        // A caret between two adjacent words belongs to the left one.
        if (found.column <= match.capturedEnd()) {
            found.start = int(match.capturedStart());
            found.end = int(match.capturedEnd());
            found.text = match.captured();
            break;
        }
    }
    return found;
}

QString CompleterExtension::_wordOnLeftUnderCursor() const
{
    const WordMatch match = _matchAtCaret();
    if (match.start < 0)
        return QString();
    return match.text.left(match.column - match.start);
}

CompleterExtension::Word CompleterExtension::_wordUnderCursor() const
{
    const WordMatch match = _matchAtCaret();
    if (match.start < 0) {
        const int caret = match.blockPosition + match.column;
        return {QString(), caret, caret};
    }
    return {match.text, match.blockPosition + match.start, match.blockPosition + match.end};
}

void CompleterExtension::_deactivate()
{
    _popover->hide();
    _model->clear();
}

void CompleterExtension::_commit(const QCodeCompletionItemPtr &item)
{
    QScrivane *editor = this->editor();
    if (item && editor && !editor->isReadOnly()) {
        const Word word = _wordUnderCursor();
        QPenpoint selection = editor->textCursor(word.start, word.end);
        // A host's slot on the edit may delete the completer.
        const QPointer<CompleterExtension> alive(this);
        _committing = true;
        const auto committed = qScopeGuard([&] {
            if (alive)
                _committing = false;
        });
        editor->replaceSelectedText(item->label, selection);
        if (!alive)
            return;
    }
    _deactivate();
}

} // namespace varnel
