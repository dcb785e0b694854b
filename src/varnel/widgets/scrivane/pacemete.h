#pragma once

#include "varnel/global.h"

#include <QLabel>
#include <QSize>
#include <QString>
#include <QVariant>

#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>

class QTimer;

namespace varnel {

/// One timing of a Pacemeter.
///
/// params and result are untyped; a null QVariant is "nothing". The library
/// stores: "editor.edit", params a QString (the key text), result a
/// QTextEditChange; "document.syntaxhighlight", result a std::pair<int, int>
/// (first line, line after the last); "editor.decorate", result an int (the count).
struct VARNEL_EXPORT PacemeterRecord
{
    /// Duration in milliseconds.
    double dt = 0.0;
    QVariant params;
    QVariant result;
};

/// A call name's history: at most the tracer's window of records, oldest first.
using PacemeterHistory = std::deque<PacemeterRecord>;

/// Times named operations and keeps the most recent timings of each call name.
///
/// A plain object, shared between its creator and the displays that show it
/// (PacemeterPtr). Pairing is by call name only and the latest begin() wins.
/// Everything runs on the GUI thread; nothing is locked.
class VARNEL_EXPORT Pacemeter
{
public:
    /// Reads a monotonic clock in seconds; only differences of readings are used.
    using Clock = std::function<double()>;

    /// Keeps at most window records per call name; 0 keeps none. A negative
    /// window throws ValueError.
    explicit Pacemeter(int window = 60);

    int window() const { return _window; }

    /// Starts measuring call, replacing a pending start of the same name.
    void begin(const QString &call, const QVariant &params = QVariant());
    /// Ends the pending measurement of call and records it; without a pending
    /// start it does nothing.
    void end(const QString &call, const QVariant &result = QVariant());
    /// Forgets every history and every pending start.
    void clear();

    /// The live history of call, created empty if the name has none. The
    /// reference stays valid until the next clear().
    const PacemeterHistory &calls(const QString &call);

    /// Replaces the clock (tests use this for exact durations); a null clock
    /// restores the default high-resolution monotonic one.
    void setClock(Clock clock);

private:
    int _window;
    Clock _clock;
    // Node-based maps: a history handed out by calls() survives later insertions.
    std::unordered_map<QString, PacemeterHistory> _calls;
    std::unordered_map<QString, double> _t0;
    std::unordered_map<QString, QVariant> _params;
};

using PacemeterPtr = std::shared_ptr<Pacemeter>;

/// A translucent label over a code editor that shows the "editor.edit" timings
/// of a Pacemeter, refreshed every 40 ms while started.
///
/// Subclasses show other call names by replacing refresh() whole. Every text a
/// display shows passes through its own setText(), which hides QLabel's.
class VARNEL_EXPORT EditorPerfHUD : public QLabel
{
    Q_OBJECT

public:
    /// The label becomes a child of editor; tracer may be null.
    explicit EditorPerfHUD(QWidget *editor, PacemeterPtr tracer = nullptr);
    ~EditorPerfHUD() override;

    PacemeterPtr pacemeter() const { return _tracer; }
    /// Shows tracer from the next refresh on; null shows the no-tracer text.
    void setPacemeter(PacemeterPtr tracer);

    /// Starts refreshing; the first refresh comes one interval later.
    void start();
    /// Stops refreshing; the text stays as last set.
    void stop();
    bool isStarted() const;

    /// Sets the text, fits the label to it and emits sizeHintChanged() when the
    /// size hint differs from the one last announced.
    void setText(const QString &text);

public Q_SLOTS:
    /// Rebuilds the text from the tracer's history.
    virtual void refresh();

Q_SIGNALS:
    void sizeHintChanged();

protected:
    /// The text for history, or for no history (nullptr) the no-tracer text:
    /// title, then the no-tracer, collecting or measured lines, details last.
    static QString hudText(const QString &title, const PacemeterHistory *history,
                           const std::function<QString(const PacemeterRecord &newest)> &details);
    /// The history of call in the current tracer, or null without a tracer.
    const PacemeterHistory *history(const QString &call) const;

    PacemeterPtr _tracer;
    QTimer *_timer = nullptr;
    QSize _lastSizeHint;
};

/// The display of the highlighter's "document.syntaxhighlight" timings.
class VARNEL_EXPORT SyntaxHighlightPerfHUD : public EditorPerfHUD
{
    Q_OBJECT

public:
    explicit SyntaxHighlightPerfHUD(QWidget *editor);
    ~SyntaxHighlightPerfHUD() override;

    void refresh() override;
};

/// The display of the code decorator's "editor.decorate" timings.
class VARNEL_EXPORT DecoratePerfHUD : public EditorPerfHUD
{
    Q_OBJECT

public:
    explicit DecoratePerfHUD(QWidget *editor);
    ~DecoratePerfHUD() override;

    void refresh() override;
};

} // namespace varnel
