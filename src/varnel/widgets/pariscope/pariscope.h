#pragma once

#include "varnel/global.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/pariscope/divider.h"
#include "varnel/widgets/pariscope/scheme.h"
#include "varnel/widgets/pariscope/textshift.h"
#include "varnel/widgets/pariscope/varimodel.h"
#include "varnel/widgets/scrivane/extension.h"
#include "varnel/widgets/scrivane/features.h"

#include <QFont>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;
template<typename T> class QFutureWatcher;

namespace varnel {

class QAction;
class QDropchoiceEx;
class QScrivane;
class QViewToolBar;
class DiffDecoratorBase;
class DiffDecoratorTarget;
class DiffLineNumbersBasePanel;
class DiffLineNumbersTargetPanel;
class DiffFoldBasePanel;
class DiffFoldTargetPanel;
class DiffFoldWaveLines;
class DiffPatchBasePanel;

/// The side-by-side diff viewer: the base (old) text in a read-only code editor on
/// the left, the target (new) text in an editable one on the right, the Divider
/// between them and a tool bar above (previous and next difference, "Collapse
/// Unchanged", "Sync Scroll", the highlight mode).
///
/// The comparison (comparison()) is recomputed 40 ms after the last text change of
/// either editor, on a thread of Qt's global thread pool: the comparison shown stays
/// until the new one arrives, and one that the texts have outrun meanwhile is dropped
/// for a newer one. refresh() compares at once, when the host calls it. Each new
/// comparison marks every long unchanged stretch as a fold region in both documents;
/// folding one side folds its partner on the other. Scrolling either side scrolls
/// the other, anchored on the difference block nearest the middle of the view.
/// patch() copies a block from the base into the target text.
///
/// Every diff extension of the two editors is constructed with (editor, viewer)
/// while its editor is being built, before the viewer holds that editor: it keeps
/// the viewer then and reads it only later.
class VARNEL_EXPORT QPariscope : public QWidget
{
    Q_OBJECT

public:
    /// A null document gives the editor a new empty one; a given document is shown
    /// as it is and compared at the first refresh. Null features throw TypeError.
    explicit QPariscope(QTextDocumentEx *baseDocument = nullptr,
                        QLanguageFeaturesPtr baseFeatures = PLAIN_TEXT_FEATURES,
                        QTextDocumentEx *targetDocument = nullptr,
                        QLanguageFeaturesPtr targetFeatures = PLAIN_TEXT_FEATURES, QWidget *parent = nullptr);
    ~QPariscope() override;

    /// @{ Accessors.
    /// The difference blocks in text order; empty before the first refresh.
    const QList<QDiffBulk> &comparison() const;
    /// The data of the highlight-mode combo box's current item.
    QDiffHighlightMode highlightMode() const;
    QTextDocumentEx *baseDocument() const;
    QTextDocumentEx *targetDocument() const;
    /// The scheme last given to setScheme(), not read back from the editors.
    const QCodeDiffScheme &scheme() const;
    /// The font last given to setFont(); hides QWidget::font().
    QFont font() const;
    QString toBasePlainText() const;
    QString toTargetPlainText() const;
    /// @}

    /// @{ Settings.
    /// Selects the mode's combo item and emits highlightModeChanged() once; the mode
    /// already shown changes nothing. A value outside the enumeration throws
    /// ValueError.
    void setHighlightMode(QDiffHighlightMode mode);
    void setBaseLabel(const QString &text);
    void setTargetLabel(const QString &text);
    void setBasePlainText(const QString &text);
    void setTargetPlainText(const QString &text);
    /// Shows document in the editor, nothing else: the fold mirroring of the
    /// editor's own fold commands stays with the document it held at construction.
    void setBaseDocument(QTextDocumentEx *document);
    void setTargetDocument(QTextDocumentEx *document);
    /// Keeps scheme and gives it to both editors, where the diff painting reads it.
    void setScheme(const QCodeDiffScheme &scheme);
    /// Sets the editors' font; hides QWidget::setFont(), so the captions and the tool
    /// bar keep theirs.
    void setFont(const QFont &font);
    /// @}

    /// Compares the two texts now, marks the unchanged stretches of three lines or
    /// more as fold regions on both sides (unfolding and dropping those of stretches
    /// that are gone), emits comparisonChanged() when the difference blocks changed,
    /// and folds or unfolds every region of both sides as "Collapse Unchanged" says.
    /// comparison() holds the result on return; a comparison still being computed
    /// in the background is dropped.
    virtual void refresh();

    /// Copies bulk from the base into the target text as one undo step. bulk must be
    /// one of comparison(); while a newer comparison is on its way, it is copied to
    /// where its text now stands, unless an edit since touched it. A bulk that does
    /// not qualify changes nothing. Returns whether it patched. bulk may be one of
    /// comparison()'s own.
    bool patch(const QDiffBulk &bulk);
    /// Puts each editor's caret on the first line of bulk on its side and centres it;
    /// an editor whose document has no such line is left as it is.
    void gotoDiff(const QDiffBulk &bulk);
    /// Goes to the next (or previous) block of comparison(), wrapping around; nothing
    /// with an empty comparison. From where the last navigation left both carets it
    /// is the block after (or before) the one it went to; otherwise the target
    /// caret's line decides, and where blocks start on that line, the base caret's.
    void navigateDiff(bool forward);

Q_SIGNALS:
    /// The comparison was replaced by a different one.
    void comparisonChanged();
    void highlightModeChanged(varnel::QDiffHighlightMode mode);

public:
    // Internal: shared with the Divider, the diff extensions and tests.

    void _syncFoldStateOfPartner(QScrivane *editor, bool fold, int blockNumber);
    void _onEditorFoldPerformed(QScrivane *editor, const varnel::QTextFoldOp &foldOp);
    void _onFoldAllActionToggled(bool foldAll);
    void _onHScroll(int value, bool isBase);
    void _onVScroll(int value, bool isBase);
    /// The refresh timer's slot: starts a comparison of the current texts in the
    /// background, or asks for one after the comparison being computed.
    void _requestComparison();
    /// Whether a new comparison is still to come: the refresh timer runs, or one is
    /// being computed.
    bool _comparisonPending() const;
    /// Where the text of one side that comparison() was computed from stands in
    /// that editor's text of now; read again only after a text change was announced.
    const TextShift &_comparedTextShift(bool base);

    /// Compares (base text, target text); run on a worker thread for the timer's
    /// refreshes, on the GUI thread by refresh(). Each background comparison uses the
    /// value it had when it started.
    std::function<QList<QDiffBulk>(const QString &, const QString &)> _compare;
    /// A comparison being computed in the background.
    struct ComparisonJob
    {
        QPointer<QTextDocumentEx> baseDocument;
        QPointer<QTextDocumentEx> targetDocument;
        QString baseText;
        QString targetText;
        /// _textChanges when the texts were taken.
        quint64 textChanges = 0;
        /// Set when nobody wants the result any more; a job not started yet skips
        /// its work.
        std::shared_ptr<std::atomic<bool>> dropped;
    };
    /// The comparison being computed in the background, if any; one at a time.
    std::optional<ComparisonJob> _comparisonJob;

    QList<QDiffBulk> _comparison;
    QLabel *_baseLabel = nullptr;
    QScrivane *_baseScrivane = nullptr;
    QPointer<DiffDecoratorBase> _baseDecorator;
    QPointer<DiffLineNumbersBasePanel> _baseLineNumbers;
    /// @{ The diff panels, each fetched back from its editor; every use skips one
    /// that a host uninstalled.
    QPointer<DiffPatchBasePanel> _baseApplyPanel;
    QPointer<DiffFoldBasePanel> _basePleatbar;
    QPointer<DiffFoldWaveLines> _baseFoldWaveLines;
    QPointer<DiffFoldTargetPanel> _targetPleatbar;
    QPointer<DiffFoldWaveLines> _targetFoldWaveLines;
    /// @}
    QLabel *_targetLabel = nullptr;
    QScrivane *_targetScrivane = nullptr;
    QPointer<DiffDecoratorTarget> _targetDecorator;
    QPointer<DiffLineNumbersTargetPanel> _targetLineNumbers;
    Divider *_divider = nullptr;
    QHBoxLayout *_editorLayout = nullptr;
    QFont _font;
    std::shared_ptr<const QCodeDiffScheme> _scheme;
    QTimer *_throttleTimer = nullptr;
    bool _syncingScroll = false;
    QViewToolBar *_toolBar = nullptr;
    QAction *_prevAction = nullptr;
    QAction *_nextAction = nullptr;
    QAction *_foldAllAction = nullptr;
    QAction *_syncScrollAction = nullptr;
    QDropchoiceEx *_highlightModeCombo = nullptr;
    QVBoxLayout *_leftBox = nullptr;
    QVBoxLayout *_rightBox = nullptr;

protected:
    void changeEvent(QEvent *event) override;

private:
    QList<QCodeExtensionProvider> _baseExtensions();
    QList<QCodeExtensionProvider> _targetExtensions();
    void _createToolBar();
    /// Puts each editor's vertical scroll bar on the row's outer edge, away from the
    /// Divider, on whichever side the layout direction puts its column.
    void _placeScrollBars();
    /// Folds or unfolds every diff region of both sides through the fold panels.
    void _setAllRegionsFolded(bool fold);
    /// Writes the fold records of one side from the stretches found by refresh().
    void _writeFoldRecords(QTextDocumentEx *document, const QMap<int, std::pair<int, int>> &folds);
    /// Shows compares, the comparison of the texts the two documents hold.
    void _applyComparison(QList<QDiffBulk> compares, const QString &baseText, const QString &targetText);
    void _startComparison();
    void _onComparisonFinished();

    QList<QMetaObject::Connection> _documentConnections;

    /// Announces the end of _comparisonJob.
    QFutureWatcher<QList<QDiffBulk>> *_comparisonWatcher = nullptr;
    /// The text changes that either editor announced so far.
    quint64 _textChanges = 0;
    /// _textChanges when comparison() was last shown.
    quint64 _shownTextChanges = 0;
    /// The refresh timer fired while a comparison was being computed.
    bool _comparisonWanted = false;
    /// The texts that comparison() was computed from.
    QString _comparedBaseText;
    QString _comparedTargetText;
    /// Where the compared text of each side stands in its document, the base's
    /// first, kept up to date by every text change of that document: found anew only
    /// when a change does not tell where it happened.
    struct ComparedTextShift
    {
        /// The document the shift follows; null when it is to be found anew.
        QPointer<QTextDocumentEx> document;
        TextShift shift;
        QMetaObject::Connection following;
    };
    ComparedTextShift _comparedTextShifts[2];
    /// Makes side (0 the base) follow document from shift on.
    void _followTextShift(int side, QTextDocumentEx *document, TextShift shift);

    /// The block the last navigation went to, and where it put the carets.
    struct NavigationMark
    {
        QDiffBulk bulk;
        QPointer<QTextDocumentEx> baseDocument;
        int basePosition = 0;
        QPointer<QTextDocumentEx> targetDocument;
        int targetPosition = 0;
    };
    std::optional<NavigationMark> _navigationMark;
};

} // namespace varnel
