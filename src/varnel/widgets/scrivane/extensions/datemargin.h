#pragma once

#include "varnel/global.h"
#include "varnel/gui/textdocument.h"
#include "varnel/gui/theme.h"
#include "varnel/widgets/scrivane/extension.h"

#include <QDateTime>
#include <QMap>
#include <QMetaObject>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

namespace varnel {

class QAction;
class QOrbilist;

/// A margin at the editor's left edge that shows how recently each line changed: a
/// band in the theme's accent colour that fades with the line's age, and on request
/// the line's date and time.
///
/// The host hands in the times with setTimestamps(). Editing a line forgets its time
/// until the host sends fresh data; the numbers of the other lines are kept as they
/// were given, even when lines come or go above them. Every block of the document
/// also carries its line's time under the block data key "timestamp" (a QDateTime,
/// none for a line without one).
///
/// A double-click on the margin, or "Show Time" in its context menu, shows or hides
/// the time text; the margin widens for it. The panel follows the document the
/// editor shows when it is activated.
class VARNEL_EXPORT Datemargin : public QCodePanel
{
    Q_OBJECT
    VARNEL_CODE_PANEL

public:
    static inline const QString A_NAME = QStringLiteral("line-timestamp");
    static constexpr Area A_AREA = Area::Left;
    /// At the editor's edge, outside the line numbers.
    static constexpr int A_AREA_GRAVITY = 99;
    static constexpr bool A_SCROLLABLE = true;

    /// A band's alpha (0-255) for ages up to maxAgeSecs seconds; none is no limit.
    struct AlphaBucket
    {
        std::optional<qint64> maxAgeSecs;
        int alpha;
    };
    /// The buckets in order; the first that takes a line's age gives its alpha.
    static constexpr std::array<AlphaBucket, 4> _ALPHA_BUCKETS {{
        {3600, 255},
        {86400, 180},
        {259200, 90},
        {std::nullopt, 40},
    }};

    explicit Datemargin(QScrivane *editor);
    ~Datemargin() override;

    /// Follows the edits, block count and caret of the editor and its current
    /// document until deactivate().
    void activate() override;
    void deactivate() override;

    /// Replaces every time by those of lineTsStr: "\n"-separated entries
    /// "lineNum;ISOtimestamp", lineNum 1-based, the timestamp an ISO 8601 date
    /// ("2024-05-01", midnight) or date and time ("2024-05-01T09:30", "2024-05-01
    /// 09:30:15.250+02:00", "...Z"). Malformed entries are skipped; of two entries
    /// for one line the later wins. Without any entry the time text is switched off.
    void setTimestamps(const QString &lineTsStr);
    /// Shows or hides the time text, widening or narrowing the margin.
    void setTimestampVisible(bool vis);
    bool isTimestampVisible() const;

    /// 16 character widths with the time text, 0.8 without; as tall as the viewport.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

public:
    // Internal: shared with tests.

    /// One entry's date-time, or an invalid one when tsStr is not of the accepted
    /// form. A time without an offset is local wall-clock time.
    static QDateTime _parseTimestamp(const QString &tsStr);
    /// The band's alpha for a time aged by now (a local date-time); 0 for none.
    /// Times without an offset age by wall-clock difference, others by the real one.
    static int _computeAlpha(const QDateTime &dt, const QDateTime &now = QDateTime::currentDateTime());
    /// Writes every line's time into its block's "timestamp" data.
    void _applyToBlocks();
    int _widthHint() const;
    void _onTextEditChanged(const varnel::QTextEditChange &change);
    void _onBlockCountChanged(int count);
    void _onShowTimeActionTriggered();

    /// Line number as the host gave it (1 is the first line) to its time.
    QMap<qint64, QDateTime> _blockTimestamps;
    bool _hasData = false;
    bool _showTimestamp = false;
    std::unique_ptr<QAction> _showTimeAction;
    std::unique_ptr<QOrbilist> _contextMenu;

private:
    void _setupContextMenu();

    QPointer<QTextDocumentEx> _document;
    QMetaObject::Connection _editConnection;
    QMetaObject::Connection _blockCountConnection;
    QMetaObject::Connection _caretConnection;
};

} // namespace varnel
