/*
 * Builds and tears down a viewer that shows a base text and a target text side by side in two
 * editors, with a divider between them and a tool bar above. Each editor gets its own list of
 * extensions, and the constructor wires the signals of both sides to handlers of the viewer. A
 * text change on either side starts a short timer, whose timeout asks for a comparison; a future
 * watcher reports its end, and comparison() gives out the stored result. Folds and scroll
 * movements on one side go to handlers that are told which side they came from. The editors must
 * exist before anything is connected to them, and the destructor cuts those connections before it
 * deletes them.
 */
#include "varnel/widgets/pariscope/pariscope.h"

#include "varnel/errors.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/dropchoice.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/layout.h"
#include "varnel/widgets/pariscope/extensions/countgutter.h"
#include "varnel/widgets/pariscope/extensions/decorator.h"
#include "varnel/widgets/pariscope/extensions/mendrail.h"
#include "varnel/widgets/pariscope/extensions/pleatbar.h"
#include "varnel/widgets/scrivane/scrivane.h"
#include "varnel/widgets/scrollbar.h"
#include "varnel/widgets/toolbar.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace varnel {

namespace {

// Looks the text up under the fixed context "QPariscope", since a free function has no tr() of its
// own. A text with no translation comes back unchanged.
QString translated(const char *text)
{
    return QCoreApplication::translate("QPariscope", text);
}

// A provider that builds a diff extension with (editor, viewer).
template<typename T> QCodeExtensionProvider diffExtensionProvider(QPariscope *viewer)
{
    static_assert(codeExtensionAttributesReachAccessors<T>(),
                  "the diff extension sets its own class attributes without VARNEL_CODE_EXTENSION "
                  "(or VARNEL_CODE_PANEL)");
    // The provider keeps the bare viewer pointer. An extension's constructor receives that pointer
    // while the viewer's own constructor is still running, so it may store it but cannot count on
    // the viewer's other members being set.
    return [viewer](QScrivane *editor) -> QCodeExtension * { return new T(editor, viewer); };
}

// The general extensions that both editors install first, in this order.
QList<QCodeExtensionProvider> generalExtensions()
{
    return {
        codeExtensionProvider<CodeDecorator>(),      codeExtensionProvider<EdgeLines>(),
        codeExtensionProvider<HoverExtension>(),     codeExtensionProvider<SignjumpExtension>(),
        codeExtensionProvider<CompleterExtension>(),
    };
}

} // namespace

// The wave lines go on both sides as the same class, while the decorator, fold margin and line
// numbers have a class for each side. The constructor later finds each extension by exactly these
// types, so a type changed here must change there too.
QList<QCodeExtensionProvider> QPariscope::_baseExtensions()
{
    return generalExtensions() << diffExtensionProvider<DiffDecoratorBase>(this)
                               << diffExtensionProvider<DiffFoldBasePanel>(this)
                               << diffExtensionProvider<DiffLineNumbersBasePanel>(this)
                               << diffExtensionProvider<DiffPatchBasePanel>(this)
                               << diffExtensionProvider<DiffFoldWaveLines>(this);
}

QList<QCodeExtensionProvider> QPariscope::_targetExtensions()
{
    // No patch panel: blocks are copied from the base side only.
    return generalExtensions() << diffExtensionProvider<DiffDecoratorTarget>(this)
                               << diffExtensionProvider<DiffFoldTargetPanel>(this)
                               << diffExtensionProvider<DiffLineNumbersTargetPanel>(this)
                               << diffExtensionProvider<DiffFoldWaveLines>(this);
}

QPariscope::QPariscope(QTextDocumentEx *baseDocument, QLanguageFeaturesPtr baseFeatures,
                       QTextDocumentEx *targetDocument, QLanguageFeaturesPtr targetFeatures, QWidget *parent)
    : QWidget(parent)
{
    // Checked before the first child is made and before the features are moved into the editors,
    // after which the arguments could no longer be tested.
    if (!baseFeatures || !targetFeatures)
        throw TypeError(QStringLiteral("a diff viewer needs language features for both editors"));

    // Every piece is the viewer's child from the start, so that an extension that
    // fails half-way through leaves nothing behind.
    _baseLabel = new QLabel(this);
    _baseScrivane = new QScrivane(baseDocument, std::move(baseFeatures), _baseExtensions(), this);
    _baseScrivane->setReadOnly(true);
    // The extension pointers are kept for the wiring below, where the panels that emit signals are
    // tested for null before they are connected.
    _baseDecorator = _baseScrivane->extension<DiffDecoratorBase>();
    _baseLineNumbers = _baseScrivane->extension<DiffLineNumbersBasePanel>();
    _baseApplyPanel = _baseScrivane->extension<DiffPatchBasePanel>();
    _basePleatbar = _baseScrivane->extension<DiffFoldBasePanel>();
    _baseFoldWaveLines = _baseScrivane->extension<DiffFoldWaveLines>();

    _targetLabel = new QLabel(this);
    _targetScrivane = new QScrivane(targetDocument, std::move(targetFeatures), _targetExtensions(), this);
    _targetDecorator = _targetScrivane->extension<DiffDecoratorTarget>();
    _targetLineNumbers = _targetScrivane->extension<DiffLineNumbersTargetPanel>();
    _targetPleatbar = _targetScrivane->extension<DiffFoldTargetPanel>();
    _targetFoldWaveLines = _targetScrivane->extension<DiffFoldWaveLines>();
    _placeScrollBars();

    _divider = new Divider(this);
    _font = _baseScrivane->font();
    // Needs both editors, because setScheme() hands the scheme to each of them. From here on
    // scheme() has an object to return.
    setScheme(Q_DIFF_CODE_LIGHT);

    if (_baseApplyPanel)
        connect(_baseApplyPanel, &DiffMendrail::patchRequested, this, &QPariscope::patch);
    // The partner editor is fixed here; the emitting side's own block is not needed.
    const auto syncWith = [this](QScrivane *partner) {
        // Partner is captured by value, so both editors must have been created by now. Example:
        // when the base margin emits (true, 12, 15), the target is the partner and
        // _syncFoldStateOfPartner() gets the target editor, true and 15; the 12 is dropped.
        return [this, partner](bool fold, int, int partnerBlockNumber) {
            _syncFoldStateOfPartner(partner, fold, partnerBlockNumber);
        };
    };
    if (_basePleatbar)
        connect(_basePleatbar, &DiffPleatbar::foldSyncRequested, this, syncWith(_targetScrivane));
    if (_targetPleatbar)
        connect(_targetPleatbar, &DiffPleatbar::foldSyncRequested, this, syncWith(_baseScrivane));
    if (_baseFoldWaveLines)
        connect(_baseFoldWaveLines, &DiffFoldWaveLines::foldSyncRequested, this, syncWith(_targetScrivane));
    if (_targetFoldWaveLines)
        connect(_targetFoldWaveLines, &DiffFoldWaveLines::foldSyncRequested, this, syncWith(_baseScrivane));

    // The documents held now; a document set later is not followed (setBaseDocument).
    _documentConnections
        << connect(_baseScrivane->document(), &QTextDocumentEx::foldPerformed, this,
                   [this](const QTextFoldOp &op) { _onEditorFoldPerformed(_baseScrivane, op); })
        << connect(_targetScrivane->document(), &QTextDocumentEx::foldPerformed, this,
                   [this](const QTextFoldOp &op) { _onEditorFoldPerformed(_targetScrivane, op); });

    // Kept as a callable member that takes both texts as arguments and touches no widget or other
    // member of the viewer.
    _compare = [](const QString &baseText, const QString &targetText) {
        return parse_diffs_to_difference_blocks(baseText, targetText);
    };
    _comparisonWatcher = new QFutureWatcher<QList<QDiffBulk>>(this);
    connect(_comparisonWatcher, &QFutureWatcherBase::finished, this, &QPariscope::_onComparisonFinished);
    _throttleTimer = new QTimer(this);
    _throttleTimer->setSingleShot(true);
    // Milliseconds of quiet before a refresh. With changes at 0, 30 and 60 ms, each one restarts
    // the timer and the single timeout comes at about 100 ms.
    _throttleTimer->setInterval(40);
    connect(_throttleTimer, &QTimer::timeout, this, &QPariscope::_requestComparison);
    // A running timer starts over: a burst of changes gives one refresh after it.
    for (QScrivane *editor : {_baseScrivane, _targetScrivane}) {
        // One count serves both editors and rises at once, ahead of the delayed refresh: three
        // quick changes add 3 but give one timeout.
        connect(editor, &QPlainTextEdit::textChanged, this, [this] { ++_textChanges; });
        connect(editor, &QPlainTextEdit::textChanged, _throttleTimer, qOverload<>(&QTimer::start));
    }

    _syncingScroll = false;
    // The flag passed on tells the handlers which side moved: true for the base editor, false for
    // the target.
    connect(_baseScrivane->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { _onVScroll(value, true); });
    connect(_targetScrivane->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { _onVScroll(value, false); });
    connect(_baseScrivane->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { _onHScroll(value, true); });
    connect(_targetScrivane->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { _onHScroll(value, false); });
    // The editor scrolls itself to follow its caret (and centerCursor) with its
    // vertical bar's signals blocked: only the repaint request tells of it.
    for (QScrivane *editor : {_baseScrivane, _targetScrivane}) {
        // A plain repaint request carries dy 0 and is skipped. The handler gets the bar's current
        // value rather than dy, because the bar counts in its own units and dy is in pixels.
        connect(editor, &QPlainTextEdit::updateRequest, this, [this, editor](const QRect &, int dy) {
            if (dy != 0)
                _onVScroll(editor->verticalScrollBar()->value(), editor == _baseScrivane);
        });
    }

    // Until this has run there is no mode combo, and highlightMode() answers LineOnly, the same
    // mode the combo then starts in.
    _createToolBar();

    // No margins: the Divider's patches must meet the editors' edges.
    _leftBox = QVBox({_baseLabel, _baseScrivane}, 0, 0);
    _rightBox = QVBox({_targetLabel, _targetScrivane}, 0, 0);
    // The divider sits between the two columns, so this row decides which edges of the editors
    // face each other; _placeScrollBars() relies on the same order.
    _editorLayout = QHBox({_leftBox, _divider, _rightBox}, 0, 0);
    setLayout(QVBox({_toolBar, _editorLayout}, 0, 0));
}

// Deleting the children here, rather than leaving it to the QWidget destructor, matters because by
// then the viewer's own members would already be destroyed.
QPariscope::~QPariscope()
{
    // The editors go first, while the viewer is whole, and nothing they announce on
    // the way reaches it.
    for (const QMetaObject::Connection &connection : std::as_const(_documentConnections))
        disconnect(connection);
    for (ComparedTextShift &known : _comparedTextShifts)
        disconnect(known.following);
    for (QScrivane *editor : {_baseScrivane, _targetScrivane}) {
        // Cuts only the connections that run from the editor itself to the viewer. The scroll bars
        // are senders of their own and need their own calls.
        editor->disconnect(this);
        editor->verticalScrollBar()->disconnect(this);
        editor->horizontalScrollBar()->disconnect(this);
    }
    // The editors' textChanged is also connected to the timer, which the calls above leave in
    // place. A restart during the deletions below has no effect, since a timer fires only from the
    // event loop.
    _throttleTimer->stop();
    // A comparison still running finishes on its own copies of the texts, unheard.
    delete _comparisonWatcher;
    _comparisonWatcher = nullptr;
    if (_comparisonJob)
        *_comparisonJob->dropped = true;
    delete _divider;
    _divider = nullptr;
    delete _targetScrivane;
    _targetScrivane = nullptr;
    delete _baseScrivane;
    _baseScrivane = nullptr;
}

// The base class handles the event first. By the time this event arrives isRightToLeft() already
// gives the new direction, so the bars can be placed from it directly.
void QPariscope::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _placeScrollBars();
}

// Keeps each vertical bar on the outer edge, away from the divider. Left to right, the base editor
// stands on the left with its bar on the left and the target has its bar on the right; right to
// left, both are swapped.
void QPariscope::_placeScrollBars()
{
    // The row's box layout mirrors with the viewer's direction.
    const bool baseOnRight = isRightToLeft();
    // Does nothing for an editor that is null or whose bar is already on that edge. An editor
    // without a scroll delegate has no edge to compare, so its edges are set in any case.
    const auto place = [](QScrivane *editor, Qt::Edge edge) {
        if (editor && (!editor->_scrollDelegate || editor->_scrollDelegate->verticalEdge() != edge))
            editor->setScrollEdges(edge, Qt::BottomEdge);
    };
    place(_baseScrivane, baseOnRight ? Qt::RightEdge : Qt::LeftEdge);
    place(_targetScrivane, baseOnRight ? Qt::LeftEdge : Qt::RightEdge);
}

// Called once, from the constructor. The actions and the bar are children of the viewer, which
// therefore owns them.
void QPariscope::_createToolBar()
{
    _toolBar = new QViewToolBar();
    _toolBar->setParent(this);

    _prevAction = new QAction(translated("Previous"), this);
    _prevAction->setToolTip(translated("Previous Difference"));
    connect(_prevAction, &::QAction::triggered, this, [this] { navigateDiff(false); });

    _nextAction = new QAction(translated("Next"), this);
    _nextAction->setToolTip(translated("Next Difference"));
    connect(_nextAction, &::QAction::triggered, this, [this] { navigateDiff(true); });

    _foldAllAction = new QAction(translated("Collapse Unchanged"), this);
    _foldAllAction->setToolTip(translated("Collapse Unchanged Fragments"));
    _foldAllAction->setCheckable(true);
    _foldAllAction->setChecked(false);
    // Connected after the initial unchecked state is set, so building the bar does not run the
    // fold handler.
    connect(_foldAllAction, &::QAction::toggled, this, &QPariscope::_onFoldAllActionToggled);

    _syncScrollAction = new QAction(translated("Sync Scroll"), this);
    _syncScrollAction->setToolTip(translated("Synchronize Scrolling"));
    _syncScrollAction->setCheckable(true);
    _syncScrollAction->setChecked(true);

    // The first item becomes current before anyone listens: the viewer starts in
    // "Highlight Lines" without a signal.
    _highlightModeCombo = new QDropchoiceEx();
    _highlightModeCombo->addItem(translated("Highlight Lines"),
                                 QVariant::fromValue(QDiffHighlightMode::LineOnly));
    _highlightModeCombo->addItem(translated("Highlight Characters"),
                                 QVariant::fromValue(QDiffHighlightMode::CharAndLine));
    _highlightModeCombo->addItem(translated("No Highlight"), QVariant::fromValue(QDiffHighlightMode::NONE));
    // Serves a choice made in the combo itself; setHighlightMode() blocks this path and emits on
    // its own. The mode is read from the item's data, so the index is no more than a way to find
    // it.
    connect(_highlightModeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        Q_EMIT highlightModeChanged(_highlightModeCombo->itemData(index).value<QDiffHighlightMode>());
    });

    // The actions must be on the bar before the icons are made below, because widgetForAction()
    // finds a button only for an action that has been added.
    for (QAction *action : {_prevAction, _nextAction, _foldAllAction, _syncScrollAction})
        _toolBar->addItem(action);
    _toolBar->addItem(_highlightModeCombo);

    // Each glyph takes the colours of the button that shows it, as it paints: the bar's
    // buttons stand on the window's background at rest and on a button's panel when
    // hovered or checked, which a palette may give other lightnesses.
    for (const auto &[action, name] : {std::pair {_prevAction, QStringLiteral("up")},
                                       {_nextAction, QStringLiteral("down")},
                                       {_foldAllAction, QStringLiteral("collapseall")},
                                       {_syncScrollAction, QStringLiteral("synchronizeScrolling")}}) {
        action->setIcon(
            detail::groundIcon(name, _toolBar->widgetForAction(action), detail::IconGround::Button));
    }
}

// Returns a reference to the stored list, not a copy. A caller that keeps results across a later
// comparison must copy them.
const QList<QDiffBulk> &QPariscope::comparison() const
{
    return _comparison;
}

QDiffHighlightMode QPariscope::highlightMode() const
{
    // The diff extensions may ask while the viewer is still being built.
    if (!_highlightModeCombo)
        return QDiffHighlightMode::LineOnly;
    // The combo's current item is the only place the mode is stored, so a slot of
    // highlightModeChanged() that asks here already sees the new mode.
    return _highlightModeCombo->currentData().value<QDiffHighlightMode>();
}

QTextDocumentEx *QPariscope::baseDocument() const
{
    return _baseScrivane->document();
}

QTextDocumentEx *QPariscope::targetDocument() const
{
    return _targetScrivane->document();
}

const QCodeDiffScheme &QPariscope::scheme() const
{
    return *_scheme;
}

// Hides QWidget::font() and gives the font last set for the two editors, which can differ from
// that of the viewer widget itself.
QFont QPariscope::font() const
{
    return _font;
}

QString QPariscope::toBasePlainText() const
{
    return _baseScrivane->toPlainText();
}

QString QPariscope::toTargetPlainText() const
{
    return _targetScrivane->toPlainText();
}

// Setting the current mode again emits nothing. Example: going from LineOnly at index 0 to NONE
// finds index 2, moves the combo there silently and emits the signal once.
void QPariscope::setHighlightMode(QDiffHighlightMode mode)
{
    if (mode == highlightMode())
        return;
    int index = -1;
    for (int i = 0; i < _highlightModeCombo->count(); ++i) {
        if (_highlightModeCombo->itemData(i).value<QDiffHighlightMode>() == mode)
            index = i;
    }
    // Thrown before the combo is touched, so a mode without an item leaves the current one in
    // force.
    if (index < 0)
        throw ValueError(QStringLiteral("Unknown highlight mode: %1").arg(int(mode)));
    // Blocked, so that the combo's own announcement does not come on top of ours.
    _highlightModeCombo->blockSignals(true);
    _highlightModeCombo->setCurrentIndex(index);
    _highlightModeCombo->blockSignals(false);
    Q_EMIT highlightModeChanged(mode);
}

void QPariscope::setBaseLabel(const QString &text)
{
    _baseLabel->setText(text);
}

void QPariscope::setTargetLabel(const QString &text)
{
    _targetLabel->setText(text);
}

// Works although the base editor is read-only, since that restricts the user's editing and not
// calls from code. The change passes through textChanged, so the comparison is asked for only
// after the timer's delay.
void QPariscope::setBasePlainText(const QString &text)
{
    _baseScrivane->setPlainText(text);
}

void QPariscope::setTargetPlainText(const QString &text)
{
    _targetScrivane->setPlainText(text);
}

void QPariscope::setBaseDocument(QTextDocumentEx *document)
{
    _baseScrivane->setDocument(document);
}

void QPariscope::setTargetDocument(QTextDocumentEx *document)
{
    _targetScrivane->setDocument(document);
}

void QPariscope::setScheme(const QCodeDiffScheme &scheme)
{
    // Copies the argument before the old scheme is released, so passing the result of scheme()
    // back in works, and the caller's object need not outlive the call.
    _scheme = std::make_shared<const QCodeDiffScheme>(scheme);
    _baseScrivane->setScheme(*_scheme);
    _targetScrivane->setScheme(*_scheme);
}

// Applies to the two editors alone; the labels and the tool bar keep their font.
// QWidget::setFont() is not virtual, so a call through a QWidget pointer does not come here.
void QPariscope::setFont(const QFont &font)
{
    _font = font;
    _baseScrivane->setFont(font);
    _targetScrivane->setFont(font);
}

} // namespace varnel
