#pragma once

#include "varnel/global.h"
#include "varnel/gui/glossmarkinterface.h"

#include <QMetaType>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVariant>

#include <memory>
#include <optional>
#include <utility>

namespace varnel {

/// A place in a document: (block number, column in UTF-16 units).
using QTextPoint = std::pair<int, int>;

/// One edit of a document's text. Positions are in UTF-16 units; block breaks in
/// the texts are line feeds.
class VARNEL_EXPORT QTextEditChange
{
public:
    QTextEditChange() = default;
    QTextEditChange(int startCharacter, int oldEndCharacter, int newEndCharacter, QTextPoint startPoint,
                    QTextPoint oldEndPoint, QTextPoint newEndPoint, QString removedText, QString addedText);

    int startCharacter = 0;
    int oldEndCharacter = 0;
    int newEndCharacter = 0;
    QTextPoint startPoint {0, 0};
    QTextPoint oldEndPoint {0, 0};
    QTextPoint newEndPoint {0, 0};
    QString removedText;
    QString addedText;

    bool operator==(const QTextEditChange &other) const = default;
};

/// A foldable region, stored under the key "fold" on its first block.
///
/// Records are shared objects: the document hands out the stored record itself, so
/// a caller changes `folded` or `blockCount` in place. Other kinds of region derive
/// from this class and are told apart with dynamic_cast.
class VARNEL_EXPORT QFoldRegion
{
public:
    explicit QFoldRegion(int blockCount);
    virtual ~QFoldRegion();

    /// The region's blocks, its first one included.
    int blockCount = 1;
    bool folded = false;
};

using QFoldRegionPtr = QSharedPointer<QFoldRegion>;

/// A fold operation that a document performed.
class VARNEL_EXPORT QTextFoldOp
{
public:
    enum class Type { Fold, Unfold, FoldAll, UnfoldAll };

    QTextFoldOp() = default;
    QTextFoldOp(Type op, int blockNumber = -1);

    Type op = Type::Fold;
    /// The region's first block, meaningful for Fold and Unfold.
    int blockNumber = -1;

    bool operator==(const QTextFoldOp &other) const = default;
};

class QTextDocumentEx;

/// Scope guard of QTextDocumentEx::recordDocumentForContentsChangeComparison().
/// While it lives it collects what the text was wherever the document changes; when
/// it ends, it announces the difference between the text as it was and as it is as
/// one textEditChanged() of the document, if there is any.
class VARNEL_EXPORT QTextContentsChangeRecorder
{
public:
    explicit QTextContentsChangeRecorder(QTextDocumentEx *document);
    QTextContentsChangeRecorder(QTextContentsChangeRecorder &&other) noexcept;
    QTextContentsChangeRecorder(const QTextContentsChangeRecorder &) = delete;
    QTextContentsChangeRecorder &operator=(const QTextContentsChangeRecorder &) = delete;
    QTextContentsChangeRecorder &operator=(QTextContentsChangeRecorder &&) = delete;
    ~QTextContentsChangeRecorder();

    /// What the recorder knows of the text as it was, shared with its document.
    struct Window;

private:
    QPointer<QTextDocumentEx> _document;
    std::shared_ptr<Window> _window;
};

/// The text document of every code editor: Qt's document with edit records, keyed
/// per-block data and folding.
///
/// A block is hidden exactly when a folded region covers it (the region's blocks
/// after its first one). The document keeps it so after every fold operation, every
/// change of a "fold" record through setBlockUserData() and every change of its
/// contents; a caller that changes a record in place calls updateFoldVisibility().
class VARNEL_EXPORT QTextDocumentEx : public QTextDocument
{
    Q_OBJECT

public:
    explicit QTextDocumentEx(QObject *parent = nullptr);
    ~QTextDocumentEx() override;

    /// The value stored under key for the block (or block number), else def. A fold
    /// region is held as a QFoldRegionPtr, so the record itself is handed out.
    QVariant blockUserData(const QTextBlock &block, const QString &key,
                           const QVariant &def = QVariant()) const;
    QVariant blockUserData(int blockNumber, const QString &key, const QVariant &def = QVariant()) const;

    /// Stores value under key; a null QVariant removes the entry. Blocks that are
    /// not valid (numbers past the end among them) are ignored. Under "fold" only a
    /// QFoldRegionPtr is accepted (TypeError otherwise); the QFoldRegionPtr overloads
    /// store records of derived kinds as one.
    void setBlockUserData(const QTextBlock &block, const QString &key, const QVariant &value);
    void setBlockUserData(int blockNumber, const QString &key, const QVariant &value);
    void setBlockUserData(const QTextBlock &block, const QString &key, const QFoldRegionPtr &region);
    void setBlockUserData(int blockNumber, const QString &key, const QFoldRegionPtr &region);

    /// The fold record on the block, of any kind, or null.
    QFoldRegion *foldRegionAt(const QTextBlock &block) const;
    QFoldRegion *foldRegionAt(int blockNumber) const;

    /// Folds or unfolds the region starting on the block. A block that starts no
    /// region, or a region already in that state, changes nothing and emits nothing.
    void foldRegion(const QTextBlock &block);
    void foldRegion(int blockNumber);
    void unfoldRegion(const QTextBlock &block);
    void unfoldRegion(int blockNumber);
    /// Folds or unfolds every region, then makes every block's visibility follow the
    /// records again, even when no record changed (which emits nothing).
    void foldAllRegions();
    void unfoldAllRegions();
    /// Makes the visibility of the blocks follow the fold record on block again
    /// after a caller changed the record in place; formerBlockCount is the block
    /// count it had before. Emits nothing.
    void updateFoldVisibility(const QTextBlock &block, int formerBlockCount);

    /// The attached syntax highlighter, or null.
    QGlossmarkInterface *glossmark() const;
    void setGlossmark(QGlossmarkInterface *glossmark);

    /// Opens a scope inside which the document's text may change through Qt alone
    /// (undo, redo); when the scope ends, the change is announced by textEditChanged().
    [[nodiscard]] static QTextContentsChangeRecorder
    recordDocumentForContentsChangeComparison(QTextDocumentEx *document);

    /// The document's text with block breaks as line feeds and every other
    /// character kept as stored (unlike toPlainText()). Once read, the document
    /// keeps a copy up to date with each change, so that reading it again costs
    /// one copy of the text.
    QString rawPlainText() const;

    /// Qt's markContentsDirty(), which Qt makes drop the announcement
    /// (contentsChange()) of a change made earlier in an edit block still open.
    /// Inside an edit block the mark is held, moving with the text, and given to Qt
    /// when the block closes, merged with the change Qt announces then.
    void markContentsDirty(int from, int length);

Q_SIGNALS:
    void textEditChanged(const varnel::QTextEditChange &change);
    void foldPerformed(const varnel::QTextFoldOp &op);

private:
    friend class QTextContentsChangeRecorder;
    struct Shadow;

    bool setFolded(const QTextBlock &first, bool folded);
    bool setAllFolded(bool folded);
    void syncVisibility(int firstNumber, int lastNumber);
    void onContentsChange(int position, int removed, int added);
    void onContentsChanged();
    void releaseHeldDirty();

    QPointer<QGlossmarkInterface> _glossmark;
    mutable std::unique_ptr<Shadow> _shadow;
    /// The revision at Qt's last announcement of a change.
    int _announcedRevision = 0;
    /// The revision when Qt last closed an edit block, with or without a change:
    /// Qt moves it on when a block opens.
    int _closedRevision = 0;
    /// Rows marked dirty inside an open edit block, as a selection that Qt moves
    /// with the edits made after the mark.
    std::optional<QTextCursor> _heldDirty;
};

/// The length of text in UTF-16 units.
VARNEL_EXPORT int qcharCount(const QString &text);
/// The code-point index of the place at UTF-16 position qcharPos of text.
VARNEL_EXPORT int qcharToCodepoint(const QString &text, int qcharPos);
/// The UTF-16 position of the place at code-point index codepointPos of text.
VARNEL_EXPORT int codepointToQchar(const QString &text, int codepointPos);

} // namespace varnel

Q_DECLARE_METATYPE(varnel::QTextEditChange)
Q_DECLARE_METATYPE(varnel::QTextFoldOp)
Q_DECLARE_METATYPE(varnel::QFoldRegionPtr)
