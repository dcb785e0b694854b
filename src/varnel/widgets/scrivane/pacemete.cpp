/*
 * Measures how long named operations take and shows the figures as text in labels for an editor.
 * Pacemeter::begin() stores a start time and the parameters under a call name, and end() turns
 * them into a record in that call's history, which holds no more records than the window allows.
 * Each label class reads the history of one call name in refresh(), and hudText() builds the lines
 * they share before a small function adds the details of the newest record. Labels update only
 * between start() and stop(), or when refresh() is called directly.
 */
#include "varnel/widgets/scrivane/pacemete.h"

#include "varnel/errors.h"
#include "varnel/gui/letterform_setup.h"
#include "varnel/gui/textdocument.h"
#include "varnel/platform.h"

#include <QTimer>

#include <charconv>
#include <chrono>
#include <cmath>
#include <utility>

namespace varnel {

namespace {

// The steady clock never runs backwards when the system time is set. Its zero point is arbitrary,
// so only differences between two readings mean anything.
double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Fixed-point text of value, correctly rounded and independent of the C locale.
QString fixed(double value, int decimals)
{
    // The largest finite double has 309 digits before the point, so a sign, the point and two
    // decimals still fit.
    char buffer[400];
    const auto [end, error]
        = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (error != std::errc())
        return QStringLiteral("?");
    // std::to_chars() writes no terminating zero, hence the explicit length.
    return QString::fromLatin1(buffer, end - buffer);
}

// 1000 / ms truncated toward zero. A zero duration has no finite rate, and a
// huge quotient is printed as it is rather than squeezed into an integer type.
QString perSecond(double ms)
{
    if (ms == 0.0)
        return QStringLiteral("inf");
    // 16 ms gives 62.5, shown as 62. A tiny duration can overflow to infinity, which is printed
    // without truncating.
    const double rate = 1000.0 / ms;
    if (!std::isfinite(rate))
        return fixed(rate, 0);
    return fixed(std::trunc(rate) + 0.0, 0); // + 0.0 turns -0 into 0
}

QString milliseconds(double ms)
{
    return fixed(ms, 2) + QStringLiteral(" ms");
}

// A record value as text; a value without a text form shows its type's name.
QString valueText(const QVariant &value)
{
    // An invalid value, such as parameters that were never given, shows as nothing rather than as
    // a type name.
    if (!value.isValid())
        return QString();
    if (value.canConvert<QString>())
        return value.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(value.typeName()));
}

const QString kEditorTitle = QStringLiteral("[-  Document Edit -]");
const QString kHighlightTitle = QStringLiteral("[-    Highlight   -]");
const QString kDecorateTitle = QStringLiteral("[-    Decorate    -]");

} // namespace

// --- Pacemeter ---

Pacemeter::Pacemeter(int window)
    : _window(window)
    , _clock(steadySeconds)
{
    // Converted to std::size_t in end(), a negative window would become a huge limit and the
    // histories would grow without end. Zero is allowed and keeps no records.
    if (window < 0)
        throw ValueError(QStringLiteral("window must not be negative"));
}

// Calls are told apart by name only. A second begin() with the same name before end() replaces the
// start time and the parameters, so the first end() measures from the later begin() and the next
// one finds nothing.
void Pacemeter::begin(const QString &call, const QVariant &params)
{
    _t0[call] = _clock();
    _params[call] = params;
}

void Pacemeter::end(const QString &call, const QVariant &result)
{
    // An end() without a matching begin() is ignored and does not even create a history.
    const auto start = _t0.find(call);
    if (start == _t0.end())
        return;
    // Read before the bookkeeping below, so that its cost is not counted.
    const double now = _clock();
    const double dt = (now - start->second) * 1000.0;
    _t0.erase(start);
    PacemeterHistory &history = _calls[call];
    const auto pending = _params.find(call);
    QVariant params;
    if (pending != _params.end()) {
        params = std::move(pending->second);
        _params.erase(pending);
    }
    if (_window == 0)
        return;
    // Makes room first, so the size never exceeds the window: with a window of 3, records 1, 2, 3
    // become 2, 3, 4.
    if (history.size() >= static_cast<std::size_t>(_window))
        history.pop_front();
    history.push_back(PacemeterRecord {dt, std::move(params), result});
}

// Calls still running are forgotten too; their end() then records nothing.
void Pacemeter::clear()
{
    _calls.clear();
    _t0.clear();
    _params.clear();
}

// Asking for an unknown name inserts an empty history, so there is always something to refer to.
const PacemeterHistory &Pacemeter::calls(const QString &call)
{
    return _calls[call];
}

// The clock must return seconds, since end() multiplies by 1000. An empty function restores the
// steady clock. Changing clocks between begin() and end() would subtract readings with different
// zero points.
void Pacemeter::setClock(Clock clock)
{
    _clock = clock ? std::move(clock) : Clock(steadySeconds);
}

// --- EditorPerfHUD ---

EditorPerfHUD::EditorPerfHUD(QWidget *editor, PacemeterPtr tracer)
    : QLabel(editor)
    , _tracer(std::move(tracer))
{
    // Clicks and moves over the label go to the widget beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("\n"
                                 "        QLabel {\n"
                                 "            background: rgba(0, 0, 0, 170);\n"
                                 "            color: #00ff90;\n"
                                 "            padding: 10px;\n"
                                 "            border-radius: 6px;\n"
                                 "        }\n"
                                 "        "));
    QFont f = font();
    f.setPixelSize(11);
    f.setFamilies(Q_FONT_FAMILIES_MONOSPACE);
    setFont(f);

    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &EditorPerfHUD::refresh);
    // 40 ms makes 25 refreshes a second once start() has been called; the constructor leaves the
    // timer idle.
    _timer->setInterval(40);
    // Matters for a label that was given another parent and so outlives its editor. The editor may
    // be null, and then there is nothing to watch.
    if (editor)
        connect(editor, &QObject::destroyed, _timer, &QTimer::stop);
    _lastSizeHint = QSize(0, 0);
}

EditorPerfHUD::~EditorPerfHUD() = default;

void EditorPerfHUD::setPacemeter(PacemeterPtr tracer)
{
    _tracer = std::move(tracer);
}

void EditorPerfHUD::start()
{
    _timer->start();
}

void EditorPerfHUD::stop()
{
    _timer->stop();
}

bool EditorPerfHUD::isStarted() const
{
    return _timer->isActive();
}

// QLabel::setText() is not virtual, so a call through a QLabel pointer skips the resizing and the
// signal here. The signal is sent only when the size hint differs from the last one, which spares
// listeners most of the periodic refreshes that merely change digits.
void EditorPerfHUD::setText(const QString &text)
{
    QLabel::setText(text);
    adjustSize();
    const QSize hint = sizeHint();
    if (_lastSizeHint != hint) {
        _lastSizeHint = hint;
        Q_EMIT sizeHintChanged();
    }
}

// Null means that no tracer is set, which hudText() reports differently from a history without
// records.
const PacemeterHistory *EditorPerfHUD::history(const QString &call) const
{
    return _tracer ? &_tracer->calls(call) : nullptr;
}

QString EditorPerfHUD::hudText(const QString &title, const PacemeterHistory *history,
                               const std::function<QString(const PacemeterRecord &)> &details)
{
    if (!history)
        return title + QStringLiteral(" \n No perf tracer set.");
    if (history->empty())
        return title + QStringLiteral(" \n Perf: collecting...");

    // The average rate comes from the average time, not from averaging rates: 10 ms and 30 ms
    // average 20 ms, so 50 FPS. The check for an empty history above keeps the division and back()
    // valid.
    double sum = 0.0;
    for (const PacemeterRecord &record : *history)
        sum += record.dt;
    const double avg = sum / static_cast<double>(history->size());
    const PacemeterRecord &newest = history->back();
    const double dt = newest.dt;

    return title + QStringLiteral(" \n Avg. FPS: ") + perSecond(avg) + QStringLiteral(" \n      FPS: ")
        + perSecond(dt) + QStringLiteral(" \n Avg.Time: ") + milliseconds(avg)
        + QStringLiteral(" \n     Time: ") + milliseconds(dt) + details(newest);
}

void EditorPerfHUD::refresh()
{
    setText(hudText(kEditorTitle, history(QStringLiteral("editor.edit")), [](const PacemeterRecord &newest) {
        QString removed = QStringLiteral("?");
        QString added = QStringLiteral("?");
        // A result of another type, or none, leaves both question marks in place.
        if (newest.result.canConvert<QTextEditChange>()) {
            const auto change = newest.result.value<QTextEditChange>();
            removed = QString::number(lineCount(change.removedText));
            added = QString::number(lineCount(change.addedText));
        }
        return QStringLiteral(" \n Keyboard: ") + valueText(newest.params) + QStringLiteral(" \n    Lines: -")
            + removed + QStringLiteral(" +") + added;
    }));
}

// --- SyntaxHighlightPerfHUD ---

SyntaxHighlightPerfHUD::SyntaxHighlightPerfHUD(QWidget *editor)
    : EditorPerfHUD(editor)
{ }

SyntaxHighlightPerfHUD::~SyntaxHighlightPerfHUD() = default;

void SyntaxHighlightPerfHUD::refresh()
{
    setText(hudText(kHighlightTitle, history(QStringLiteral("document.syntaxhighlight")),
                    [](const PacemeterRecord &newest) {
                        QString lines = QStringLiteral("?");
                        QString from = lines;
                        QString to = lines;
                        // The pair is read as a half-open range: 10 and 15 show 5 lines, from 10
                        // to 15, where 15 is the first line not included.
                        if (newest.result.canConvert<std::pair<int, int>>()) {
                            const auto [first, after] = newest.result.value<std::pair<int, int>>();
                            // Widened: the difference of two ints may not fit one.
                            lines = QString::number(static_cast<qint64>(after) - first);
                            from = QString::number(first);
                            to = QString::number(after);
                        }
                        return QStringLiteral(" \n    Lines: ") + lines + QStringLiteral(" \n     From: ")
                            + from + QStringLiteral(" \n     / To: ") + to;
                    }));
}

// --- DecoratePerfHUD ---

DecoratePerfHUD::DecoratePerfHUD(QWidget *editor)
    : EditorPerfHUD(editor)
{ }

DecoratePerfHUD::~DecoratePerfHUD() = default;

void DecoratePerfHUD::refresh()
{
    setText(hudText(kDecorateTitle, history(QStringLiteral("editor.decorate")),
                    [](const PacemeterRecord &newest) {
                        // A result with a text form, such as a number, is shown as that text;
                        // others show their type name in angle brackets.
                        return QStringLiteral(" \n    Decos: ") + valueText(newest.result);
                    }));
}

} // namespace varnel
