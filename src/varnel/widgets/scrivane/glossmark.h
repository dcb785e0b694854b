#pragma once

#include "varnel/global.h"
#include "varnel/gui/glossmarkinterface.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/pacemete.h"
#include "varnel/widgets/scrivane/scheme.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QString>
#include <QStringView>
#include <QTextBlock>
#include <QTextCharFormat>

#include <functional>
#include <memory>
#include <variant>

struct TSLanguage;

namespace varnel {

/// How a capture is shown: a foreground colour, a font, or a whole character format.
using QTokenFormat = std::variant<QColor, QFont, QTextCharFormat>;
/// Capture name to priority; a higher priority wins on exactly the same characters.
using QTokenPriorityMap = QHash<QString, int>;
/// Capture name to format.
using QTokenFormatMap = QHash<QString, QTokenFormat>;

/// The tree-sitter query of the Python constructs that fold, captured as "fold".
VARNEL_EXPORT extern const QString PY_FOLD_QUERY;

/// The abstract base of the syntax highlighters: it keeps one tree-sitter syntax
/// tree of a QTextDocumentEx, follows every edit the document announces through
/// textEditChanged() (a tree edit and an incremental reparse), and formats the
/// touched blocks again in zero-interval timer slices, writing format ranges
/// straight into the blocks' layouts. Fold regions are computed only when
/// updateFoldRegions() is called.
///
/// The host creates a concrete highlighter (PythonGlossmark), attaches it to the
/// document (QTextDocumentEx::setGlossmark), binds the document with
/// setDocument() and starts a pass with rehighlight().
///
/// An edit is recorded where it is announced (a tree edit, the rows it touches);
/// the timer's next tick reparses, so the edits of one edit block cost one parse.
/// A parse that takes longer than one slice (a large document, or an edit that
/// reshapes much of it) goes on across timer ticks; an edit that arrives meanwhile
/// restarts it from the edited last tree, and no block is highlighted from a tree
/// that lags behind the text. Meanwhile the rows in view (as the editor tells
/// them) are coloured from a parse of the text around them, and corrected once
/// the whole parse ends. After every reparse, the rows whose syntax changed are
/// highlighted again besides the edited ones. Documents that parse within one
/// slice are handled one block per tick after a first batch of 100; for the
/// others a tick goes on with further blocks while its time share lasts.
///
/// The parser reads every block with each character outside ASCII, and each "?",
/// replaced by one placeholder "█" (U+2588), so that one character is one UTF-16
/// unit: its byte positions are twice the columns of that sanitized text.
class VARNEL_EXPORT QAsyncTreeSitterGlossmark : public QGlossmarkInterface
{
    Q_OBJECT

public:
    /// Builds the parser of language and the two queries. A query text that the
    /// grammar rejects, or a grammar this tree-sitter cannot load, throws ValueError.
    QAsyncTreeSitterGlossmark(const TSLanguage *language, const QString &highlightQueryScm,
                              const QString &foldQueryScm, const QCodeScheme &scheme);
    ~QAsyncTreeSitterGlossmark() override;

    /// Idempotent; switching off empties the tracer.
    void setPerfTracing(bool enable) override;
    bool isPerfTracing() const override;
    PacemeterPtr pacemeter() const override;

    const QCodeScheme &scheme() const;
    /// Cancels a running pass, stores a copy of scheme and calls schemeChanged()
    /// (also for an equal scheme). Highlights nothing.
    void setScheme(const QCodeScheme &scheme);

    QTextDocumentEx *document() const;
    /// Binds document: parses it afresh and follows its textEditChanged(). A
    /// document bound before is unbound first, and one deleted while bound is
    /// unbound as it goes, its pending work dropped. Highlights nothing.
    void setDocument(QTextDocumentEx *document);
    /// Unbinds the document (RuntimeError when none is bound); the tree and the
    /// formats already in the blocks stay.
    void unsetDocument();

    /// What the parser reads at point (block number, byte column): the rest of
    /// that block's sanitized text and a line feed, UTF-16 little-endian, from the
    /// byte column on; empty for every place outside the document. byteOffset, the
    /// absolute position, is not used.
    QByteArray read(int byteOffset, QTextPoint point) const;

    /// Highlights every block again from the current tree, in slices (a parse
    /// still going on finishes first). RuntimeError when no document is bound.
    void rehighlight();
    /// Follows one edit of the bound document: edits and reparses the tree, then
    /// highlights the edit's blocks (widening a running pass).
    void rehighlightPartial(const varnel::QTextEditChange &change);
    /// Formats block from the current tree while a pass runs, with every capture
    /// that lies on its row; whether the next block must be highlighted as well.
    /// False, and nothing done, while the tree is still being parsed after an edit.
    bool highlight(const QTextBlock &block);
    /// Whether a pass, or a parse still going on, is waiting for timer ticks, or
    /// the rows a reparse of a long text changed are still being looked for.
    bool isRunning() const;
    /// Stops the slices at once; the pending range stays as it was.
    void cancel();
    /// Brings the "fold" records of the document in line with the tree (finishing a
    /// parse still going on): one record per foldable construct of two rows or
    /// more, kept and updated in place where one exists, a folded one hiding just
    /// the rows it covers now; a folded record whose construct is gone is unfolded
    /// before it is dropped. RuntimeError when no document is bound.
    void updateFoldRegions();

    /// Capture name to priority; read for every capture name of every block, so it
    /// returns a stored map.
    virtual const QTokenPriorityMap &tokenPriority() const = 0;
    /// Capture name to format; read like tokenPriority().
    virtual const QTokenFormatMap &tokenFormats() const = 0;
    /// Called by setScheme() after the new scheme is stored.
    virtual void schemeChanged(const QCodeScheme &oldScheme, const QCodeScheme &newScheme) = 0;

    void _setRowsInView(int first, int end) override;
    /// Internal: how long one parse slice may take, in microseconds (20 ms by
    /// default); 0 parses to the end in one go. A tick's highlighting takes at most
    /// three fifths of it (with 0, one row after the first batch and the rows in
    /// view). Tests set it so that no result depends on the machine.
    void _setSliceBudget(qint64 micros);
    /// Internal: the longest text, in UTF-16 units, that a whole parse copies at
    /// once; a longer one is copied a stretch at a time, so that no slice stalls.
    void _setCopyAtOnceLimit(qsizetype units);
    /// Internal: how many steps the searches whose length depends on the text's
    /// shape have taken: from a node down to a child, to find ancestors, and over
    /// the ranges of a row made so far. Tests check how it grows with the depth of
    /// the tree and the length of a row.
    qint64 _searchSteps() const;
    /// Internal: how many times highlighting has given a row other formats or
    /// cleared a coloured row, for the benchmarks.
    qint64 _recolouredRows() const;
    /// Internal: where a result of the highlighter's thread goes. Each parse or
    /// comparison it finishes calls gate, on that thread, with whether it is a
    /// comparison and a function that hands the result to this object (callable
    /// once, from any thread, also after this object is gone). Tests hold the
    /// results and hand them over in an order of their own. An empty gate, the
    /// default, hands each over at once. Jobs take the gate set when they start.
    using ResultGate = std::function<void(bool comparison, std::function<void()> handOver)>;
    void _setResultGate(ResultGate gate);
    /// Internal: how many parses and comparisons have gone to the highlighter's
    /// thread; each calls the gate once when it ends, withdrawn ones too.
    qint64 _jobsSent() const;

    // Internal: the sanitized text and the position conversions.

    /// src with every character at or above U+0080 (a surrogate pair, or a lone
    /// surrogate, counting as one) and every "?" replaced by placeholder.
    static QString _sanitizeUltraFast(QStringView src, QChar placeholder = QChar(0x2588));
    /// Number of supplementary characters (code point > U+FFFF) in text.
    static int _supplementCount(QStringView text);
    /// Number of supplementary chars in the first qcharPos QChars.
    static int _supplementCountUpTo(QStringView text, int qcharPos);
    /// Absolute original QChar position → byte offset in sanitized text.
    int _qcharToSanitizedByte(int qcharPos) const;
    /// Line-relative QChar column → byte column in sanitized text.
    int _lineQcharToSanitizedByteColumn(int row, int qcharCol) const;
    /// Sanitized code-point column → original QChar offset in the block.
    static int _blockSanitizedColToOriginalQChar(QStringView text, int sanCol);

private:
    void _timeout();
    void clearBlockState(const QTextBlock &block);

    struct Private;
    std::unique_ptr<Private> d;
};

/// Highlights Python source with the tree-sitter Python grammar and its own
/// highlight query, folds with PY_FOLD_QUERY, and takes its colours from a scheme.
class VARNEL_EXPORT PythonGlossmark : public QAsyncTreeSitterGlossmark
{
    Q_OBJECT

public:
    explicit PythonGlossmark(const QCodeScheme &scheme);
    ~PythonGlossmark() override;

    const QTokenPriorityMap &tokenPriority() const override;
    const QTokenFormatMap &tokenFormats() const override;
    /// The format map becomes translateScheme(newScheme).
    void schemeChanged(const QCodeScheme &oldScheme, const QCodeScheme &newScheme) override;
    /// A new format map from the scheme's colours, one QColor per known capture.
    QTokenFormatMap translateScheme(const QCodeScheme &scheme) const;

private:
    QTokenPriorityMap _tokenPriority;
    QTokenFormatMap _tokenFormats;
};

/// The tree-sitter Python grammar built into the library.
VARNEL_EXPORT const TSLanguage *pythonLanguage();
/// The Python grammar's own highlight query, as the grammar ships it.
VARNEL_EXPORT QString pythonHighlightsQuery();

} // namespace varnel
