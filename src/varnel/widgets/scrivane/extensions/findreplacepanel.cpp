#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"

#include "varnel/widgets/gadgetkey.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrivane/searchpattern.h"
#include "varnel/widgets/scrivane/substitution.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOption>

namespace varnel {

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("", text);
}

// Runs a step of a button or key and returns its error, empty when none: a
// replacement's error is shown, never thrown into Qt's event handling. It is a value,
// not written into the bar, which a host's slot on the replacement may have deleted.
template<typename F> QString failureOf(F &&work)
{
    try {
        work();
    } catch (const Error &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

bool sameSelection(const QTextCursor &a, const QTextCursor &b)
{
    return a.document() == b.document() && a.anchor() == b.anchor() && a.position() == b.position();
}

} // namespace

FindReplacePanel::FindReplacePanel(QScrivane *editor)
    : QCodePanel(editor)
{
    setObjectName(QStringLiteral("find-replace-panel"));
    // A bar of the application's look, like its fields and buttons, whatever the
    // editor's scheme.
    setAutoFillBackground(true);

    _searchEdit = new QLineEdit(this);
    _searchEdit->setPlaceholderText(translated("Find"));
    _searchEdit->setClearButtonEnabled(true);
    _replaceEdit = new QLineEdit(this);
    _replaceEdit->setPlaceholderText(translated("Replace"));
    for (QLineEdit *edit : {_searchEdit, _replaceEdit})
        edit->installEventFilter(this);

    // The glyphs take the buttons' own colours, which read on them under any palette.
    auto toggle = [this](const char *tip, const QString &icon) {
        auto *key = new QGadgetkey(QString(), QIcon(), translated(tip), true, false, {},
                                   [this](bool) { onSearchChanged(); });
        key->_setGlyph(icon);
        return key;
    };
    auto button = [](const char *tip, const QString &icon, std::function<void()> triggered) {
        auto *key = new QGadgetkey(QString(), QIcon(), translated(tip), false, false, std::move(triggered));
        key->_setGlyph(icon);
        return key;
    };
    _matchCaseButton = toggle("Match Case", QStringLiteral("matchCase"));
    _matchWordsButton = toggle("Match Whole Word", QStringLiteral("matchWords"));
    _regexButton = toggle("Use Regular Expression", QStringLiteral("regex"));
    _previousButton
        = button("Previous Match (Shift+Enter)", QStringLiteral("up"), [this] { findPrevious(); });
    _nextButton = button("Next Match (Enter)", QStringLiteral("down"), [this] { findNext(); });
    _closeButton = button("Close (Escape)", QStringLiteral("close"), [this] { closeSearch(); });
    // A host's slot on a replacement's edit may delete the bar.
    _replaceButton = button("Replace (Enter)", QStringLiteral("replace"),
                            [this] { runReporting([this] { replace(); }); });
    _replaceAllButton = button("Replace All", QStringLiteral("replaceAll"),
                               [this] { runReporting([this] { replaceAll(); }); });
    _statusLabel = new QLabel(this);
    _statusLabel->installEventFilter(this);
    _fitStatusWidth();

    auto *searchRow = QHBox({_matchCaseButton, _matchWordsButton, _regexButton, _statusLabel, _previousButton,
                             _nextButton, _closeButton},
                            0, Q_SPACING_EXTREME_SMALL);
    auto *replaceRow = QHBox({_replaceButton, _replaceAllButton}, 0, Q_SPACING_EXTREME_SMALL);
    replaceRow->addStretch(1);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(Q_MARGIN_SMALL, Q_MARGIN_SMALL, Q_MARGIN_SMALL,
                             Q_MARGIN_SMALL + Q_BORDER_LINE_WIDTH);
    grid->setSpacing(Q_SPACING_SMALL);
    grid->addWidget(_searchEdit, 0, 0);
    grid->addLayout(searchRow, 0, 1);
    grid->addWidget(_replaceEdit, 1, 0);
    grid->addLayout(replaceRow, 1, 1);
    grid->setColumnStretch(0, 1);

    connect(_searchEdit, &QLineEdit::textChanged, this, &FindReplacePanel::onSearchChanged);
    connect(editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!isHidden())
            refreshStatus();
    });
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Moving away from the match selected last leaves only the total to tell.
        if (_current && this->editor()
            && !sameSelection(this->editor()->QPlainTextEdit::textCursor(), _found)) {
            _current = 0;
            showStatus();
        }
    });
    // Shown when asked for.
    hide();
}

FindReplacePanel::~FindReplacePanel() = default;

void FindReplacePanel::_fitStatusWidth()
{
    _statusLabel->setMinimumWidth(
        _statusLabel->fontMetrics().horizontalAdvance(QStringLiteral("9999 of 9999")));
    // A label that has never held text keeps the size it measured first, in the font
    // and minimum width of then, through later changes of both.
    _statusLabel->setIndent(_statusLabel->indent());
}

void FindReplacePanel::openSearch()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QString selected = editor->textCursor().selectedText();
    if (!selected.isEmpty() && !selected.contains(u'\n')) {
        const QSignalBlocker quiet(_searchEdit);
        _searchEdit->setText(isRegex() ? QRegularExpression::escape(selected) : selected);
    }
    show();
    _searchEdit->setFocus();
    _searchEdit->selectAll();
    onSearchChanged();
}

void FindReplacePanel::closeSearch()
{
    hide();
    if (QScrivane *editor = this->editor())
        editor->setFocus();
}

QString FindReplacePanel::searchText() const
{
    return _searchEdit->text();
}

void FindReplacePanel::setSearchText(const QString &text)
{
    _searchEdit->setText(text);
}

QString FindReplacePanel::replaceText() const
{
    return _replaceEdit->text();
}

void FindReplacePanel::setReplaceText(const QString &text)
{
    _replaceEdit->setText(text);
}

bool FindReplacePanel::matchCase() const
{
    return _matchCaseButton->isChecked();
}

void FindReplacePanel::setMatchCase(bool on)
{
    _matchCaseButton->setChecked(on);
}

bool FindReplacePanel::matchWords() const
{
    return _matchWordsButton->isChecked();
}

void FindReplacePanel::setMatchWords(bool on)
{
    _matchWordsButton->setChecked(on);
}

bool FindReplacePanel::isRegex() const
{
    return _regexButton->isChecked();
}

void FindReplacePanel::setRegex(bool on)
{
    _regexButton->setChecked(on);
}

int FindReplacePanel::findNext()
{
    return find(true);
}

int FindReplacePanel::findPrevious()
{
    return find(false);
}

int FindReplacePanel::find(bool forward)
{
    QScrivane *editor = this->editor();
    if (!editor)
        return -1;
    // The editor finds a match at the current place again when the search changed.
    const QString search = QString(QLatin1Char(matchCase() ? 'c' : '-'))
        + QLatin1Char(matchWords() ? 'w' : '-') + QLatin1Char(isRegex() ? 'r' : '-') + searchText();
    const bool newSearch = search != _lastSearch;
    _lastSearch = search;
    // A host's slot on the selected match's caret move may delete the bar.
    const QPointer<FindReplacePanel> alive(this);
    const int end = editor->findText(searchText(), newSearch, forward, matchCase(), matchWords(), isRegex());
    if (!alive)
        return end;
    _found = end >= 0 ? editor->QPlainTextEdit::textCursor() : QTextCursor();
    refreshStatus();
    return end;
}

void FindReplacePanel::replace()
{
    QScrivane *editor = this->editor();
    if (!editor || searchText().isEmpty())
        return;
    QPenpoint selection = editor->textCursor();
    // The editor's replacements work while it is read-only, for its host; the bar is
    // the user's.
    if (selection.hasSelection() && !editor->isReadOnly()) {
        detail::OccurrenceMatcher matcher(editor->document(), searchText(), matchCase(), matchWords(),
                                          isRegex());
        if (const std::optional<QStringList> groups
            = matcher.groups(selection.selectionStart(), selection.selectionEnd())) {
            const QString replacement = isRegex()
                ? detail::SubstitutionTemplate(replaceText(), matcher.expression()).expand(*groups)
                : replaceText();
            // A host's slot on the edit may delete the bar.
            const QPointer<FindReplacePanel> alive(this);
            editor->replaceSelectedText(replacement, selection);
            if (!alive)
                return;
        }
    }
    findNext();
}

void FindReplacePanel::replaceAll()
{
    QScrivane *editor = this->editor();
    if (!editor || editor->isReadOnly())
        return;
    // A host's slot on the edits may delete the bar.
    const QPointer<FindReplacePanel> alive(this);
    editor->replaceTextAll(searchText(), replaceText(), matchCase(), matchWords(), isRegex());
    if (!alive)
        return;
    refreshStatus();
}

QString FindReplacePanel::statusText() const
{
    return _statusLabel->text();
}

bool FindReplacePanel::beforeEditorKeyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        openSearch();
        return true;
    }
    if (isHidden())
        return false;
    if (event->matches(QKeySequence::FindNext)) {
        findNext();
        return true;
    }
    if (event->matches(QKeySequence::FindPrevious)) {
        findPrevious();
        return true;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeSearch();
        return true;
    }
    return false;
}

bool FindReplacePanel::eventFilter(QObject *watched, QEvent *event)
{
    // The status keeps room for the longest count in the font it shows.
    if (watched == _statusLabel) {
        if (event->type() == QEvent::FontChange)
            _fitStatusWidth();
        return QCodePanel::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QCodePanel::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        closeSearch();
        return true;
    }
    // Ctrl+F, F3 and Shift+F3 work in the fields too: the editor does not see the keys
    // typed there.
    if (key->matches(QKeySequence::Find) || key->matches(QKeySequence::FindNext)
        || key->matches(QKeySequence::FindPrevious))
        return beforeEditorKeyPressEvent(key);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if (watched == _replaceEdit)
        runReporting([this] { replace(); });
    else
        find(!(key->modifiers() & Qt::ShiftModifier));
    return true;
}

void FindReplacePanel::runReporting(const std::function<void()> &work)
{
    _error.clear();
    const QPointer<FindReplacePanel> alive(this);
    const QString error = failureOf(work);
    if (!alive)
        return;
    _error = error;
    showStatus();
}

void FindReplacePanel::paintEvent(QPaintEvent *)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    QPainter painter(this);
    // A style sheet's background, which Qt paints for a widget derived from QWidget
    // only when asked (it turns the auto-fill off): the bar is never see-through to
    // the editor's own background, which its icons need not read on.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    painter.fillRect(rect().adjusted(0, height() - Q_BORDER_LINE_WIDTH, 0, 0),
                     QColor(editor->scheme().borderColor()));
}

void FindReplacePanel::onSearchChanged()
{
    _error.clear();
    if (isHidden())
        return;
    // Typing searches from where the caret is.
    if (!searchText().isEmpty())
        find(true);
    else
        refreshStatus();
}

void FindReplacePanel::refreshStatus()
{
    QScrivane *editor = this->editor();
    if (!editor)
        return;
    const QString text = searchText();
    _total = editor->matchCount(text, matchCase(), matchWords(), isRegex());
    _current = _total && _found.hasSelection() && sameSelection(editor->QPlainTextEdit::textCursor(), _found)
        ? editor->matchCount(text, matchCase(), matchWords(), isRegex(), _found)
        : 0;
    showStatus();
}

void FindReplacePanel::showStatus()
{
    QString status;
    if (!_error.isEmpty())
        status = _error;
    else if (searchText().isEmpty())
        status = QString();
    else if (_total == 0)
        status = translated("No results");
    else if (_current > 0)
        status = translated("%1 of %2").arg(_current).arg(_total);
    else if (_total == 1)
        status = translated("1 match");
    else
        status = translated("%1 matches").arg(_total);
    _statusLabel->setText(status);
}

} // namespace varnel
