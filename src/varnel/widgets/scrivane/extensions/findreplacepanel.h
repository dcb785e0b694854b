#pragma once

#include "varnel/global.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QTextCursor>

#include <functional>

class QLabel;
class QLineEdit;

namespace varnel {

class QGadgetkey;

/// The editor's find-and-replace bar above the text: a search field with match-case,
/// whole-word and regular-expression toggles, previous and next, a replacement field
/// with replace and replace all, and the number of matches. Everything goes through
/// the editor's search and replacement operations.
///
/// Hidden until the host calls openSearch() or the user presses the find key
/// (Ctrl+F) in the editor. Typing searches from the current place; Return finds the
/// next match, Shift+Return the previous one, Escape closes the bar.
class VARNEL_EXPORT FindReplacePanel : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("find-replace");
    static constexpr Area A_AREA = Area::Top;

    explicit FindReplacePanel(QScrivane *editor);
    ~FindReplacePanel() override;

    /// Shows the bar and focuses its search field; a selection on one line becomes
    /// the search text (escaped while the regular-expression toggle is on).
    void openSearch();
    /// Hides the bar and gives the focus back to the editor.
    void closeSearch();

    /// @{ The search as the bar shows it.
    QString searchText() const;
    void setSearchText(const QString &text);
    QString replaceText() const;
    void setReplaceText(const QString &text);
    bool matchCase() const;
    void setMatchCase(bool on);
    bool matchWords() const;
    void setMatchWords(bool on);
    bool isRegex() const;
    void setRegex(bool on);
    /// @}

    /// Selects the next (previous) match, wrapping around; its end, or -1.
    int findNext();
    int findPrevious();
    /// Replaces the selection when it is a match and selects the next match.
    void replace();
    /// Replaces every match as one undo step. A bad replacement template throws
    /// ValueError. Neither replaces anything while the editor is read-only.
    void replaceAll();

    /// What the bar says about the matches: "3 of 12", "12 matches", "No results",
    /// or why the last replacement failed.
    QString statusText() const;

    /// Ctrl+F opens the bar; while it shows, F3 and Shift+F3 find the next and the
    /// previous match and Escape closes it.
    bool beforeEditorKeyPressEvent(QKeyEvent *event) override;

    // Internal: the bar's parts, for tests and style sheets.
    QLineEdit *_searchEdit = nullptr;
    QLineEdit *_replaceEdit = nullptr;
    QGadgetkey *_matchCaseButton = nullptr;
    QGadgetkey *_matchWordsButton = nullptr;
    QGadgetkey *_regexButton = nullptr;
    QGadgetkey *_previousButton = nullptr;
    QGadgetkey *_nextButton = nullptr;
    QGadgetkey *_replaceButton = nullptr;
    QGadgetkey *_replaceAllButton = nullptr;
    QGadgetkey *_closeButton = nullptr;
    QLabel *_statusLabel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int find(bool forward);
    // Counts again and tells what is selected; cheap enough for every edit while
    // the bar shows.
    void refreshStatus();
    void showStatus();
    void _fitStatusWidth();
    void onSearchChanged();
    // Runs a replacement for a button or key and shows its error; reads nothing of
    // the bar once a host's slot deleted it.
    void runReporting(const std::function<void()> &work);

    int _total = 0;
    int _current = 0;
    QString _error;
    // The match the bar selected last, and the search that found it.
    QTextCursor _found;
    QString _lastSearch;
};

} // namespace varnel
