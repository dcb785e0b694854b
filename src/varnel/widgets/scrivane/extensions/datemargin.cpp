#include "varnel/widgets/scrivane/extensions/datemargin.h"

#include "varnel/gui/action.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/groundicon_p.h"
#include "varnel/widgets/orbilist.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace varnel {

namespace {

const QString kTimestampKey = QStringLiteral("timestamp");

// A base-10 integer with an optional sign; blanks around it are allowed.
std::optional<qint64> parseLineNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// A date and time in UTC, or at a fixed offset from it (seconds ahead of UTC), as each
// Qt version would have them written.
QDateTime utcDateTime(const QDate &date, const QTime &time)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone::UTC);
#else
    return QDateTime(date, time, Qt::UTC);
#endif
}

QDateTime offsetDateTime(const QDate &date, const QTime &time, int offsetSeconds)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return QDateTime(date, time, QTimeZone::fromSecondsAheadOfUtc(offsetSeconds));
#else
    return QDateTime(date, time, Qt::OffsetFromUTC, offsetSeconds);
#endif
}

// A wall-clock date and time of this place. One that the change to daylight saving
// time skips is no local time: it keeps its fields with the offset in force before
// the change, rather than being lost or moved. Qt before 6.7 makes such a time
// invalid, later versions move it past the gap; either way its fields change.
QDateTime localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime local(date, time);
    if (local.isValid() && local.date() == date && local.time() == time)
        return local;
    return offsetDateTime(date, time, QDateTime(date.addDays(-1), time).offsetFromUtc());
}

} // namespace

Datemargin::Datemargin(QScrivane *editor)
    : QCodePanel(editor)
{
    _blockTimestamps.clear();
    _hasData = false;
    _showTimestamp = false;
    _setupContextMenu();
    // The text and the bands take the theme's colours as they are painted.
    connect(QTheme::instance(), &QTheme::changed, this, qOverload<>(&QWidget::update));
}

Datemargin::~Datemargin() = default;

void Datemargin::_setupContextMenu()
{
    _contextMenu = std::make_unique<QOrbilist>();
    // Translated in the panel's own context, unlike the editor's texts.
    _showTimeAction = std::make_unique<QAction>(QCoreApplication::translate("Datemargin", "Show Time"));
    _showTimeAction->setIcon(detail::actionGlyph(QStringLiteral("history")));
    connect(_showTimeAction.get(), &::QAction::triggered, this, &Datemargin::_onShowTimeActionTriggered);
    _contextMenu->addActions({_showTimeAction.get()});
}

void Datemargin::activate()
{
    QScrivane *editor = this->editor();
    _document = editor->document();
    _editConnection
        = connect(_document, &QTextDocumentEx::textEditChanged, this, &Datemargin::_onTextEditChanged);
    _blockCountConnection
        = connect(editor, &QPlainTextEdit::blockCountChanged, this, &Datemargin::_onBlockCountChanged);
    // Deferred: an immediate repaint inside an edit paints the whole window, the
    // text area included, which the editor's caret line then repaints once more.
    _caretConnection
        = connect(editor, &QPlainTextEdit::cursorPositionChanged, this, qOverload<>(&QWidget::update));
}

void Datemargin::deactivate()
{
    disconnect(_editConnection);
    disconnect(_blockCountConnection);
    disconnect(_caretConnection);
}

QDateTime Datemargin::_parseTimestamp(const QString &tsStr)
{
    // A calendar date, optionally a time of day after "T" or a blank (hours and
    // minutes, then optionally seconds and a fraction) and a UTC offset.
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})"
        "(?:[T ]([0-9]{2}):([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]+))?)?(Z|([+-])([0-9]{2}):?([0-9]{2}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(tsStr);
    if (!match.hasMatch())
        return {};
    auto number = [&match](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return {};
    if (!match.hasCaptured(4))
        return localDateTime(date, QTime(0, 0));
    // Fractions beyond the millisecond are cut off.
    const int msec = match.hasCaptured(7) ? match.captured(7).left(3).leftJustified(3, u'0').toInt() : 0;
    const int hour = number(4);
    const int minute = number(5);
    const int second = match.hasCaptured(6) ? number(6) : 0;
    if (hour > 23 || minute > 59 || second > 59)
        return {};
    const QTime time(hour, minute, second, msec);
    if (!match.hasCaptured(8))
        return localDateTime(date, time);
    if (match.captured(8) == u"Z")
        return utcDateTime(date, time);
    const int offsetHours = number(10);
    const int offsetMinutes = number(11);
    if (offsetHours > 23 || offsetMinutes > 59)
        return {};
    const int sign = match.captured(9) == u"-" ? -1 : 1;
    return offsetDateTime(date, time, sign * (offsetHours * 3600 + offsetMinutes * 60));
}

void Datemargin::setTimestamps(const QString &lineTsStr)
{
    _blockTimestamps.clear();
    if (!lineTsStr.isEmpty()) {
        for (const QString &entry : lineTsStr.split(u'\n')) {
            const qsizetype semicolon = entry.indexOf(u';');
            if (semicolon < 0)
                continue;
            const std::optional<qint64> lineNum = parseLineNumber(entry.left(semicolon));
            const QDateTime ts = _parseTimestamp(entry.mid(semicolon + 1));
            if (!lineNum || !ts.isValid())
                continue;
            _blockTimestamps.insert(*lineNum, ts);
        }
    }
    _hasData = !_blockTimestamps.isEmpty();
    if (!_hasData)
        _showTimestamp = false;
    _applyToBlocks();
    // A listener may delete the margin.
    const QPointer<Datemargin> alive(this);
    Q_EMIT sizeHintChanged();
    if (!alive)
        return;
    repaint();
}

void Datemargin::_applyToBlocks()
{
    QTextDocumentEx *document = editor() ? editor()->document() : nullptr;
    if (!document)
        return;
    int actualLines = document->blockCount();
    // A document that ends in a line break has no line after it.
    if (actualLines > 0 && document->lastBlock().text().isEmpty())
        --actualLines;
    QTextBlock block = document->begin();
    for (int n = 0; n < actualLines && block.isValid(); ++n, block = block.next()) {
        const auto found = _blockTimestamps.constFind(n + 1);
        document->setBlockUserData(block, kTimestampKey,
                                   found == _blockTimestamps.cend() ? QVariant() : QVariant(*found));
    }
}

void Datemargin::setTimestampVisible(bool vis)
{
    if (vis == _showTimestamp)
        return;
    _showTimestamp = vis;
    // A listener may delete the margin.
    const QPointer<Datemargin> alive(this);
    Q_EMIT sizeHintChanged();
    if (!alive)
        return;
    repaint();
}

bool Datemargin::isTimestampVisible() const
{
    return _showTimestamp;
}

QSize Datemargin::sizeHint() const
{
    const QScrivane *editor = this->editor();
    return {_widthHint(), editor ? editor->viewport()->height() : 0};
}

int Datemargin::_widthHint() const
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return 0;
    return int(editor->fontMetrics().averageCharWidth() * (_showTimestamp ? 16.0 : 0.8));
}

int Datemargin::_computeAlpha(const QDateTime &dt, const QDateTime &now)
{
    if (!dt.isValid())
        return 0;
    qint64 ageMs = 0;
    if (dt.timeSpec() == Qt::LocalTime) {
        // Wall-clock values on both sides: a change of daylight saving time between
        // them does not age the line.
        const QDateTime localNow = now.toLocalTime();
        ageMs = utcDateTime(dt.date(), dt.time()).msecsTo(utcDateTime(localNow.date(), localNow.time()));
    } else {
        ageMs = dt.msecsTo(now);
    }
    for (const AlphaBucket &bucket : _ALPHA_BUCKETS) {
        if (!bucket.maxAgeSecs || ageMs <= *bucket.maxAgeSecs * 1000)
            return bucket.alpha;
    }
    return 0;
}

void Datemargin::paintEvent(QPaintEvent *event)
{
    const QScrivane *editor = this->editor();
    if (!editor)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(editor->scheme().sideAreaBackgroundColor()));
    if (!_hasData)
        return;

    QFont font = editor->font();
    // A font sized in pixels has no point size to take 2 from.
    if (font.pointSize() > 0)
        font.setPointSize(std::max(1, font.pointSize() - 2));
    else
        font.setPixelSize(std::max(1, font.pixelSize() - 2));
    painter.setFont(font);
    const QThemePalette palette = QTheme::instance()->palette();
    painter.setPen(QColor::fromString(palette.COLOR_TEXT_3));
    QColor timeColor = QColor::fromString(palette.COLOR_ACCENT_3);
    const QDateTime now = QDateTime::currentDateTime();

    for (const QVisibleBlock &entry : editor->visibleBlocks()) {
        const auto found = _blockTimestamps.constFind(entry.block.blockNumber() + 1);
        if (found == _blockTimestamps.cend())
            continue;
        const QRectF band(0.0, entry.top, width(), entry.bottom - entry.top);
        timeColor.setAlpha(_computeAlpha(*found, now));
        painter.fillRect(band, timeColor);
        // The time's own fields, in no other zone.
        if (_showTimestamp)
            painter.drawText(band, Qt::AlignCenter, found->toString(QStringLiteral("yyyy-MM-dd HH:mm")));
    }
}

void Datemargin::contextMenuEvent(QContextMenuEvent *e)
{
    e->accept();
    _contextMenu->show(e->globalPos());
}

void Datemargin::mouseDoubleClickEvent(QMouseEvent *e)
{
    e->accept();
    _onShowTimeActionTriggered();
}

void Datemargin::_onShowTimeActionTriggered()
{
    _showTimestamp = !_showTimestamp;
    Q_EMIT sizeHintChanged();
}

void Datemargin::_onTextEditChanged(const QTextEditChange &change)
{
    QTextDocumentEx *document = editor() ? editor()->document() : nullptr;
    // After the editor changed documents, the rows of the old one's edits say
    // nothing about the lines shown.
    if (!document || document != _document)
        return;
    const int startLine = change.startPoint.first;
    const int endLine = std::min(change.newEndPoint.first + 1, document->blockCount());
    bool changed = false;
    for (int n = startLine; n < endLine; ++n) {
        if (_blockTimestamps.remove(n + 1)) {
            document->setBlockUserData(n, kTimestampKey, QVariant());
            changed = true;
        }
    }
    if (changed) {
        _hasData = !_blockTimestamps.isEmpty();
        repaint();
    }
}

void Datemargin::_onBlockCountChanged(int)
{
    Q_EMIT sizeHintChanged();
}

} // namespace varnel
