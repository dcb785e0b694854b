// The highlighted editor at scale, side by side in one run: QScrivane (default
// extensions) with a PythonGlossmark bound, a bare QPlainTextEdit and, when built
// with it, QScintilla with its Python lexer (whole text styled after loading). All
// three are shown at 1000x800 on the same font; every figure is the median of
// interleaved rounds (three by default). Inputs come from make_glossmark_inputs.py:
// Python's standard library cut to 1 MB and 10 MB, and 100,000 flat statements.
//
// Rows, each beside its baseline terms measured in the same run:
//  - insert: one character at the end of a name in the middle of the file, put in
//    through the editing control, until the call returns (no repaint); bare:
//    QTextCursor::insertText; QScintilla: SCI_INSERTTEXT. Baseline: the bare
//    insert plus tree-sitter's own ts_tree_edit of the same change.
//  - keystroke: the same character typed as a key press, until highlighted and
//    repainted (see settle()). Baseline: QScintilla's.
//  - replace: replace-all of the identifier nearest to 10,000 whole-word
//    occurrences, and its undo, each until highlighted and repainted; bare: the
//    same replacements in one QTextCursor edit block; QScintilla: the target
//    search-and-replace loop in one undo action. Baseline: the bare edit block plus
//    tree-sitter's own edits of every occurrence and one incremental reparse; the
//    undo against the bare undo.
//  - memory: heap in use (mallinfo2: arenas and mapped chunks) per line after load
//    and full highlight, each share of the highlighted editor found by taking our
//    parts away in turn. Baseline: the bare editor plus tree-sitter's own tree.
//
// "Until highlighted and repainted" ends at the later of two moments: the end of
// the last event delivery after which the highlighter has no pending slice
// (isRunning() false), and the end of the viewport's last paint; posted events and
// timers are processed until both hold and a round brings no further paint.
// QScintilla styles what it paints while painting, so for it, as for the bare
// editor, the last paint ends it. Freeing a replaced tree later is not counted.
//
// tree-sitter's memory is counted through its allocator hooks (ts_set_allocator)
// in the core the benchmark links: a raw parse of the same text gives its tree.
// When the library shares that core, the hooks also see what the highlighter holds.
//
// Switches (environment):
//   VARNEL_BENCH_SCALE_INPUTS   comma separated, of 1mb,10mb,flat (default: all)
//   VARNEL_BENCH_SCALE_ROWS     comma separated, of insert,keystroke,replace,memory
//   VARNEL_BENCH_SCALE_ROUNDS   rounds (default 3)
//   VARNEL_BENCH_REPLACE_LIMIT  occurrences replaced at most (default 10000); the
//                               later ones are renamed in the text beforehand, and
//                               the table extrapolates, labelled so
//   VARNEL_BENCH_SCALE_SCI_REPLACE_MB  QScintilla's replace-all only on inputs of at
//                               most this many MB (default 2): each of its
//                               replacements costs time in proportion to the file
//   VARNEL_BENCH_INPUTS         folder of the inputs (default: beside the binary)
//
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_scale

#include "bench_support.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>

#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
#include <Qsci/qscilexerpython.h>
#include <Qsci/qsciscintilla.h>
#endif

#include <tree_sitter/api.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <malloc.h>
#include <memory>
#include <vector>

using namespace varnel;
using namespace Qt::Literals::StringLiterals;

namespace {

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr int kReplaceTarget = 10000;
constexpr int kKeysPerRound = 5;

double ms(qint64 nanos)
{
    return double(nanos) / 1e6;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return kNone;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// --- Heap in use, and tree-sitter's share of it ---

size_t heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Counted as heap in use counts a chunk: its usable size and its size word. Frees
// of blocks allocated before the hooks only lower the count, which is read as
// differences. Atomic: a core shared with the library may free on its thread.
std::atomic<long long> tsLiveBytes = 0;

long long chunkBytes(void *p)
{
    return p ? (long long)(malloc_usable_size(p) + sizeof(size_t)) : 0;
}

void *tsMalloc(size_t size)
{
    void *p = std::malloc(size);
    tsLiveBytes += chunkBytes(p);
    return p;
}

void *tsCalloc(size_t count, size_t size)
{
    void *p = std::calloc(count, size);
    tsLiveBytes += chunkBytes(p);
    return p;
}

void *tsRealloc(void *old, size_t size)
{
    const long long before = chunkBytes(old);
    void *p = std::realloc(old, size);
    if (p)
        tsLiveBytes += chunkBytes(p) - before;
    else if (size == 0)
        tsLiveBytes -= before;
    return p;
}

void tsFree(void *p)
{
    tsLiveBytes -= chunkBytes(p);
    std::free(p);
}

// --- The application: ends of paints and of highlighting ---

class ScaleApp : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        const bool outermost = _depth == 0;
        const bool wasBusy = outermost && busy && busy();
        ++_depth;
        const bool result = QApplication::notify(receiver, event);
        --_depth;
        if (type == QEvent::Paint && receiver == viewport) {
            ++paints;
            lastPaintEnd = clock.nsecsElapsed();
        }
        if (wasBusy && !busy())
            idleAt = clock.nsecsElapsed();
        return result;
    }

    QElapsedTimer clock;
    QObject *viewport = nullptr;
    std::function<bool()> busy;
    int paints = 0;
    qint64 lastPaintEnd = 0;
    qint64 idleAt = 0;

private:
    int _depth = 0;
};

ScaleApp *app()
{
    return static_cast<ScaleApp *>(QCoreApplication::instance());
}

qint64 now()
{
    return app()->clock.nsecsElapsed();
}

// Milliseconds from start until the view is final: busy() false (or never true
// after syncEnd, the return of the synchronous call) and the viewport's last paint
// over; see the file comment.
double settle(QWidget *viewport, const std::function<bool()> &busy, qint64 start, qint64 syncEnd)
{
    ScaleApp *a = app();
    a->viewport = viewport;
    a->busy = busy;
    a->idleAt = syncEnd;
    a->lastPaintEnd = 0;
    // A round that finds the highlighter idle and brings no paint ends it: a slice
    // that went idle in the round before may have asked for a paint in passing.
    while (true) {
        const int paints = a->paints;
        const bool idle = !busy || !busy();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        if (idle && a->paints == paints)
            break;
    }
    a->viewport = nullptr;
    a->busy = nullptr;
    return ms(std::max(a->idleAt, a->lastPaintEnd) - start);
}

// The measured actions, each in a function of its own so that a profiler can
// collect just them (callgrind --toggle-collect='*timedCall*' or '*untilSettled*').
Q_NEVER_INLINE double timedCall(const std::function<void()> &action)
{
    const qint64 t0 = now();
    action();
    return ms(now() - t0);
}

// What the highlighted editor's figures are made of: the synchronous call, and the
// viewport paints until it settled.
struct Phases
{
    std::vector<double> call;
    std::vector<double> paints;
};

Q_NEVER_INLINE double untilSettled(const std::function<void()> &action, QWidget *viewport,
                                   const std::function<bool()> &busy = {}, Phases *phases = nullptr)
{
    const qint64 t0 = now();
    action();
    const qint64 returned = now();
    const int paints = app()->paints;
    const double spent = settle(viewport, busy, t0, returned);
    if (phases) {
        phases->call.push_back(ms(returned - t0));
        phases->paints.push_back(app()->paints - paints);
    }
    return spent;
}

// Untimed: lets everything pending run.
void quiesce(QWidget *viewport, const std::function<bool()> &busy = {})
{
    const qint64 t = now();
    settle(viewport, busy, t, t);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// --- Inputs ---

struct Input
{
    const char *tag;
    const char *file;
    const char *label;
};

constexpr Input kInputs[] = {
    {"1mb", "stdlib_1mb.py", "1 MB"},
    {"10mb", "stdlib_10mb.py", "10 MB"},
    {"flat", "flat_100k.py", "flat 100k"},
};

QStringList listSwitch(const char *name, const QStringList &all)
{
    const QString value = qEnvironmentVariable(name);
    if (value.isEmpty())
        return all;
    return value.split(u',', Qt::SkipEmptyParts);
}

int intSwitch(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? value : fallback;
}

bool rowSelected(const QString &row)
{
    static const QStringList rows
        = listSwitch("VARNEL_BENCH_SCALE_ROWS", {u"insert"_s, u"keystroke"_s, u"replace"_s, u"memory"_s});
    return rows.contains(row);
}

int rounds()
{
    return std::max(1, intSwitch("VARNEL_BENCH_SCALE_ROUNDS", 3));
}

QString inputPath(const char *file)
{
    QString dir = qEnvironmentVariable("VARNEL_BENCH_INPUTS");
    if (dir.isEmpty())
        dir = QStringLiteral(VARNEL_BENCH_INPUT_DIR);
    return QDir(dir).filePath(QString::fromLatin1(file));
}

QString readInput(const char *file)
{
    QFile f(inputPath(file));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

QString loadAverage()
{
    QFile f(u"/proc/loadavg"_s);
    if (!f.open(QIODevice::ReadOnly))
        return u"?"_s;
    return QString::fromLatin1(f.readAll()).section(u' ', 0, 2);
}

// --- Words, places and tree-sitter edits ---

bool isWordUnit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

bool isKeyword(QStringView word)
{
    static const QSet<QString> keywords = {
        u"False"_s,  u"None"_s,   u"True"_s,    u"and"_s,      u"as"_s,       u"assert"_s, u"async"_s,
        u"await"_s,  u"break"_s,  u"class"_s,   u"continue"_s, u"def"_s,      u"del"_s,    u"elif"_s,
        u"else"_s,   u"except"_s, u"finally"_s, u"for"_s,      u"from"_s,     u"global"_s, u"if"_s,
        u"import"_s, u"in"_s,     u"is"_s,      u"lambda"_s,   u"nonlocal"_s, u"not"_s,    u"or"_s,
        u"pass"_s,   u"raise"_s,  u"return"_s,  u"try"_s,      u"while"_s,    u"with"_s,   u"yield"_s,
        u"print"_s,  u"exec"_s,   u"match"_s,   u"case"_s,     u"type"_s,
    };
    return keywords.contains(word.toString());
}

// Each maximal run of ASCII word characters that starts with no digit: what "\b"
// delimits, so the same occurrences for the editor's whole-word search, the bare
// expression search and (on ASCII neighbours) QScintilla's.
template<typename F> void forEachIdentifier(QStringView text, F &&f)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        if (!isWordUnit(text[i])) {
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < n && isWordUnit(text[j]))
            ++j;
        if (!text[i].isDigit())
            f(i, j);
        i = j;
    }
}

// The non-keyword identifier whose count is nearest to target.
std::pair<QString, int> wordNear(const QString &text, int target)
{
    QHash<QStringView, int> counts;
    forEachIdentifier(text, [&](qsizetype i, qsizetype j) { ++counts[QStringView(text).mid(i, j - i)]; });
    QString best;
    int bestCount = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (isKeyword(it.key()))
            continue;
        const int distance = std::abs(it.value() - target);
        const int bestDistance = std::abs(bestCount - target);
        if (best.isNull() || distance < bestDistance
            || (distance == bestDistance && it.key().toString() < best)) {
            best = it.key().toString();
            bestCount = it.value();
        }
    }
    return {best, bestCount};
}

// A place to type at: the end of the first non-keyword identifier of an ASCII row
// that is code, so the typed character extends a name.
struct Place
{
    int row = 0;
    int column = 0;
};

std::vector<Place> typingPlaces(const QTextDocument &document, int count)
{
    std::vector<Place> places;
    const int middle = document.blockCount() / 2;
    for (QTextBlock b = document.findBlockByNumber(middle); b.isValid() && int(places.size()) < count;) {
        const QString text = b.text();
        const QString trimmed = text.trimmed();
        const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })
            && !trimmed.isEmpty() && !trimmed.startsWith(u'#') && !text.contains(u'"')
            && !text.contains(u'\'');
        if (plain) {
            int column = -1;
            forEachIdentifier(text, [&](qsizetype i, qsizetype j) {
                if (column < 0 && !isKeyword(QStringView(text).mid(i, j - i)))
                    column = int(j);
            });
            if (column >= 0)
                places.push_back({b.blockNumber(), column});
        }
        for (int skip = 0; skip < 37 && b.isValid(); ++skip)
            b = b.next();
    }
    return places;
}

// The text as the highlighter's parser reads it, one unit per character.
QString sanitized(const QString &text)
{
    QString out = QAsyncTreeSitterGlossmark::_sanitizeUltraFast(text);
    if (!out.endsWith(u'\n'))
        out += u'\n';
    return out;
}

std::vector<int> rowStarts(const QString &text)
{
    std::vector<int> starts {0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            starts.push_back(int(i) + 1);
    }
    return starts;
}

int rowOf(const std::vector<int> &starts, int position)
{
    return int(std::upper_bound(starts.begin(), starts.end(), position) - starts.begin()) - 1;
}

TSInputEdit insertionEdit(int start, int row, int column, int added)
{
    const uint32_t b = 2 * uint32_t(start);
    const uint32_t c = 2 * uint32_t(column);
    return TSInputEdit {b,
                        b,
                        b + 2 * uint32_t(added),
                        {uint32_t(row), c},
                        {uint32_t(row), c},
                        {uint32_t(row), c + 2 * uint32_t(added)}};
}

// QString's UTF-16, in the machine's byte order, which cores from 0.25 on name.
#if TREE_SITTER_LANGUAGE_VERSION >= 15
constexpr TSInputEncoding kUtf16
    = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TSInputEncodingUTF16LE : TSInputEncodingUTF16BE;
#else
constexpr TSInputEncoding kUtf16 = TSInputEncodingUTF16;
#endif

// tree-sitter's own parser over a sanitized text, in the benchmark's copy of the core.
struct RawParser
{
    RawParser()
        : parser(ts_parser_new())
    {
        ts_parser_set_language(parser, pythonLanguage());
    }
    ~RawParser() { ts_parser_delete(parser); }
    RawParser(const RawParser &) = delete;
    RawParser &operator=(const RawParser &) = delete;

    TSTree *parse(const QString &text, TSTree *old = nullptr) const
    {
        return ts_parser_parse_string_encoding(parser, old, reinterpret_cast<const char *>(text.utf16()),
                                               uint32_t(text.size() * 2), kUtf16);
    }

    TSParser *parser;
};

// text with every whole-word occurrence of word after the first keep replaced by
// with. edits, when given, receives tree-sitter's edit of each replacement as an
// editor announces them, one by one, each on the text the ones before it left.
QString replaceWords(const QString &text, const QString &word, const QString &with, int keep = 0,
                     std::vector<TSInputEdit> *edits = nullptr)
{
    const std::vector<int> starts = edits ? rowStarts(text) : std::vector<int>();
    const uint32_t delta = uint32_t(with.size() - word.size());
    QString out;
    out.reserve(text.size() + text.size() / 50);
    qsizetype copied = 0;
    int seen = 0;
    uint32_t done = 0;
    int lastRow = -1;
    uint32_t onRow = 0;
    forEachIdentifier(text, [&](qsizetype i, qsizetype j) {
        if (QStringView(text).mid(i, j - i) != word || ++seen <= keep)
            return;
        if (edits) {
            const int row = rowOf(starts, int(i));
            onRow = row == lastRow ? onRow + 1 : 0;
            lastRow = row;
            const uint32_t start = 2 * (uint32_t(i) + done * delta);
            const uint32_t column = 2 * (uint32_t(i - starts[size_t(row)]) + onRow * delta);
            const TSPoint at {uint32_t(row), column};
            edits->push_back(TSInputEdit {start,
                                          start + 2 * uint32_t(word.size()),
                                          start + 2 * uint32_t(with.size()),
                                          at,
                                          {at.row, column + 2 * uint32_t(word.size())},
                                          {at.row, column + 2 * uint32_t(with.size())}});
        }
        ++done;
        out += QStringView(text).mid(copied, i - copied);
        out += with;
        copied = j;
    });
    out += QStringView(text).mid(copied);
    return out;
}

// --- The three editors ---

// The highlighted editor as a host builds it.
struct Ours
{
    explicit Ours(const QString &text)
    {
        editor.resize(1000, 800);
        editor.show();
        editor.document()->setGlossmark(&glossmark);
        load(text);
    }

    void load(const QString &text)
    {
        editor.setPlainText(text);
        glossmark.setDocument(editor.document());
        glossmark.rehighlight();
        quiesce(editor.viewport(), busy());
    }

    std::function<bool()> busy()
    {
        return [this] { return glossmark.isRunning(); };
    }

    QScrivane editor;
    PythonGlossmark glossmark {Q_CODE_LIGHT};
};

struct Bare
{
    Bare(const QString &text, const QFont &font)
    {
        edit.setFont(font);
        edit.resize(1000, 800);
        edit.show();
        load(text);
    }

    void load(const QString &text)
    {
        edit.setPlainText(text);
        quiesce(edit.viewport());
    }

    QPlainTextEdit edit;
};

#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
constexpr bool kHaveQScintilla = true;

// QScintilla as a host sets it up for Python: its lexer, line numbers, the same
// font for every style, UTF-8, and no undo step for loading.
struct Sci
{
    Sci(const QString &text, const QFont &font)
    {
        auto *lexer = new QsciLexerPython(&sci);
        lexer->setDefaultFont(font);
        lexer->setFont(font);
        sci.setUtf8(true);
        sci.setLexer(lexer);
        sci.setMarginLineNumbers(0, true);
        sci.setMarginWidth(0, u"0000000"_s);
        sci.resize(1000, 800);
        sci.show();
        load(text);
    }

    void load(const QString &text)
    {
        sci.setText(text);
        send(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
        // Styled whole, as the highlighted editor is; later edits restyle in paint.
        send(QsciScintillaBase::SCI_COLOURISE, 0, -1);
        quiesce(sci.viewport());
    }

    long send(unsigned int message, unsigned long w = 0, long l = 0)
    {
        return sci.SendScintilla(message, w, l);
    }

    long position(const Place &p) { return send(QsciScintillaBase::SCI_POSITIONFROMLINE, p.row) + p.column; }

    // The usual replace-all of a Scintilla host: search in a target range that moves
    // on after each replacement, all in one undo action.
    int replaceAll(const QString &word, const QString &with)
    {
        const QByteArray w = word.toUtf8();
        const QByteArray r = with.toUtf8();
        int count = 0;
        send(QsciScintillaBase::SCI_BEGINUNDOACTION);
        send(QsciScintillaBase::SCI_SETSEARCHFLAGS,
             QsciScintillaBase::SCFIND_MATCHCASE | QsciScintillaBase::SCFIND_WHOLEWORD);
        for (long from = 0;; ++count) {
            send(QsciScintillaBase::SCI_SETTARGETRANGE, from, send(QsciScintillaBase::SCI_GETTEXTLENGTH));
            const uintptr_t length = uintptr_t(w.size());
            if (sci.SendScintilla(QsciScintillaBase::SCI_SEARCHINTARGET, length, w.constData()) < 0)
                break;
            sci.SendScintilla(QsciScintillaBase::SCI_REPLACETARGET, uintptr_t(r.size()), r.constData());
            from = send(QsciScintillaBase::SCI_GETTARGETEND);
        }
        send(QsciScintillaBase::SCI_ENDUNDOACTION);
        return count;
    }

    QsciScintilla sci;
};
#else
constexpr bool kHaveQScintilla = false;
#endif

// --- Results ---

struct Shares
{
    double total = kNone;
    double afterLoad = kNone; // before the highlighter is bound
    double qt = kNone; // what is left with our parts taken away
    double userData = kNone;
    double formats = kNone;
    double highlighter = kNone; // all the highlighter holds
    double treeSitter = kNone; // of it: tree-sitter's heap, when the hooks see it
};

struct Results
{
    QString label;
    int lines = 0;
    qsizetype bytes = 0;

    double insertOurs = kNone, insertBare = kNone, insertSci = kNone, treeEdit = kNone;
    double keyOurs = kNone, keyBare = kNone, keySci = kNone;
    // The key event alone, and the viewport paints until settled.
    double keyCall = kNone, keyPaints = kNone, keyCallBare = kNone, keyPaintsBare = kNone;
    double keyCallSci = kNone, keyPaintsSci = kNone;

    QString word;
    int occurrences = 0;
    int fullOccurrences = 0;
    double replaceOurs = kNone, replaceBare = kNone, replaceSci = kNone, reparse = kNone;
    double undoOurs = kNone, undoBare = kNone, undoSci = kNone;
    double replaceCall = kNone, replacePaints = kNone, undoCall = kNone, undoPaints = kNone;
    QString replaceNote;

    Shares ours;
    double textPerLine = kNone;
    double bare = kNone, sci = kNone, rawTree = kNone, rawTreeHeap = kNone;
    bool hooksSeeLibrary = false;
};

std::vector<Results> results;

Results &resultsFor(const QString &label)
{
    for (Results &r : results) {
        if (r.label == label)
            return r;
    }
    results.emplace_back();
    results.back().label = label;
    return results.back();
}

QByteArray number(double value, int decimals = 2)
{
    if (std::isnan(value))
        return "-";
    return QByteArray::number(value, 'f', decimals);
}

QByteArray times(double value)
{
    if (std::isnan(value))
        return "-";
    return QByteArray::number(value, 'f', value < 10 ? 2 : 1) + "x";
}

} // namespace

class BenchScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        _started.start();
        _loadAtStart = loadAverage();
        bool missing = false;
        for (const Input &input : kInputs)
            missing = missing || !QFile::exists(inputPath(input.file));
        if (missing) {
            const int status = QProcess::execute(
                u"python3"_s,
                {QStringLiteral(VARNEL_BENCH_INPUT_SCRIPT), QFileInfo(inputPath(kInputs[0].file)).path()});
            QCOMPARE(status, 0);
        }
    }

    void memory_data() { inputRows(); }

    void memory()
    {
        if (!rowSelected(u"memory"_s))
            QSKIP("row not selected");
        QFETCH(int, index);
        const Input &input = kInputs[index];
        Results &r = resultsFor(QString::fromLatin1(input.label));
        const QString text = readInput(input.file);
        const QString parsed = sanitized(text);
        r.bytes = text.toUtf8().size();
        const QFont font = QScrivane().font();

        std::vector<double> ours, bare, sci, tree, treeHeap, afterLoad, qt, userData, formats, highlighter,
            treeSitter;
        int lines = 0;
        for (int round = 0; round < rounds(); ++round) {
            for (int k = 0; k < 4; ++k) {
                switch ((k + round) % 4) {
                case 0: {
                    const Shares s = probeOurs(text, &lines, &r.hooksSeeLibrary);
                    ours.push_back(s.total);
                    afterLoad.push_back(s.afterLoad);
                    qt.push_back(s.qt);
                    userData.push_back(s.userData);
                    formats.push_back(s.formats);
                    highlighter.push_back(s.highlighter);
                    treeSitter.push_back(s.treeSitter);
                    break;
                }
                case 1: {
                    auto b = std::make_unique<Bare>(QString(), font);
                    const size_t shown = heapInUse();
                    b->load(text);
                    bare.push_back(double(heapInUse() - shown) / b->edit.document()->blockCount());
                    break;
                }
                case 2: {
#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
                    auto s = std::make_unique<Sci>(QString(), font);
                    const size_t shown = heapInUse();
                    s->load(text);
                    sci.push_back(double(heapInUse() - shown) / s->sci.lines());
#endif
                    break;
                }
                case 3: {
                    const size_t heapBefore = heapInUse();
                    const long long before = tsLiveBytes;
                    TSTree *t = nullptr;
                    {
                        RawParser raw;
                        t = raw.parse(parsed);
                    }
                    const int rows = int(ts_node_end_point(ts_tree_root_node(t)).row);
                    tree.push_back(double(tsLiveBytes - before) / rows);
                    treeHeap.push_back(double(heapInUse() - heapBefore) / rows);
                    ts_tree_delete(t);
                    break;
                }
                }
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        }
        r.lines = lines;
        r.textPerLine = 2.0 * text.size() / lines;
        r.ours = Shares {median(ours),    median(afterLoad),   median(qt),        median(userData),
                         median(formats), median(highlighter), median(treeSitter)};
        r.bare = median(bare);
        r.sci = median(sci);
        r.rawTree = median(tree);
        r.rawTreeHeap = median(treeHeap);
        // Without working hooks, the raw tree is taken from the heap instead.
        if (!(r.rawTree > 0))
            r.rawTree = r.rawTreeHeap;
        qInfo("memory per line, %s: ours %.0f B, bare %.0f B, QScintilla %s B, tree-sitter's tree %.0f B",
              input.label, r.ours.total, r.bare, number(r.sci, 0).constData(), r.rawTree);
    }

    void timing_data()
    {
        inputRows();
    }

    void timing()
    {
        QFETCH(int, index);
        const Input &input = kInputs[index];
        const bool insert = rowSelected(u"insert"_s);
        const bool keystroke = rowSelected(u"keystroke"_s);
        const bool replace = rowSelected(u"replace"_s);
        if (!insert && !keystroke && !replace)
            QSKIP("no timing row selected");
        Results &r = resultsFor(QString::fromLatin1(input.label));
        const QString text = readInput(input.file);
        const QString parsed = sanitized(text);
        const std::vector<int> starts = rowStarts(parsed);
        r.bytes = text.toUtf8().size();

        Ours ours(text);
        r.lines = ours.editor.document()->blockCount();
        const QFont font = ours.editor.font();
        Bare bare(text, font);
#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
        Sci sci(text, font);
#endif
        RawParser raw;
        TSTree *tree = raw.parse(parsed);
        const auto deleteTree = qScopeGuard([&tree] { ts_tree_delete(tree); });

        const std::vector<Place> places = typingPlaces(*ours.editor.document(), kKeysPerRound * rounds());
        QVERIFY(int(places.size()) == kKeysPerRound * rounds());

        if (insert || keystroke) {
            std::vector<std::vector<double>> insertRounds(4), keyRounds(3);
            Phases keyPhases, keyPhasesBare, keyPhasesSci;
            for (int round = 0; round < rounds(); ++round) {
                std::vector<std::vector<double>> ins(4), key(3);
                for (int k = 0; k < kKeysPerRound; ++k) {
                    const Place &p = places[size_t(round * kKeysPerRound + k)];
                    for (int side = 0; side < 3; ++side) {
                        switch ((side + round) % 3) {
                        case 0:
                            if (insert)
                                ins[0].push_back(insertOurs(ours, p));
                            if (keystroke)
                                key[0].push_back(keyOurs(ours, p, &keyPhases));
                            break;
                        case 1:
                            if (insert)
                                ins[1].push_back(insertBare(bare, p));
                            if (keystroke)
                                key[1].push_back(keyBare(bare, p, &keyPhasesBare));
                            break;
                        case 2:
#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
                            if (insert)
                                ins[2].push_back(insertSci(sci, p));
                            if (keystroke)
                                key[2].push_back(keySci(sci, p, &keyPhasesSci));
#endif
                            break;
                        }
                    }
                    if (insert) {
                        const int start = starts[size_t(p.row)] + p.column;
                        const TSInputEdit edit = insertionEdit(start, p.row, p.column, 1);
                        TSTree *copy = ts_tree_copy(tree);
                        ins[3].push_back(timedCall([&] { ts_tree_edit(copy, &edit); }));
                        ts_tree_delete(copy);
                    }
                }
                for (size_t i = 0; i < 4; ++i)
                    insertRounds[i].push_back(median(ins[i]));
                for (size_t i = 0; i < 3; ++i)
                    keyRounds[i].push_back(median(key[i]));
            }
            if (insert) {
                r.insertOurs = median(insertRounds[0]);
                r.insertBare = median(insertRounds[1]);
                r.insertSci = median(insertRounds[2]);
                r.treeEdit = median(insertRounds[3]);
                qInfo("one character through the control, %s: ours %.3f ms, bare %.3f ms + ts_tree_edit %.4f "
                      "ms",
                      input.label, r.insertOurs, r.insertBare, r.treeEdit);
            }
            if (keystroke) {
                r.keyOurs = median(keyRounds[0]);
                r.keyBare = median(keyRounds[1]);
                r.keySci = median(keyRounds[2]);
                r.keyCall = median(keyPhases.call);
                r.keyPaints = median(keyPhases.paints);
                r.keyCallBare = median(keyPhasesBare.call);
                r.keyPaintsBare = median(keyPhasesBare.paints);
                r.keyCallSci = median(keyPhasesSci.call);
                r.keyPaintsSci = median(keyPhasesSci.paints);
                qInfo("keystroke until highlighted and repainted, %s: ours %.2f ms, bare %.2f ms, QScintilla "
                      "%s ms",
                      input.label, r.keyOurs, r.keyBare, number(r.keySci).constData());
            }
        }

        if (replace) {
            // Capped, the same word is replaced, with its occurrences past the limit
            // renamed beforehand in the text that all sides then load.
            const int limit = std::max(1, intSwitch("VARNEL_BENCH_REPLACE_LIMIT", kReplaceTarget));
            std::tie(r.word, r.fullOccurrences) = wordNear(text, kReplaceTarget);
            r.occurrences = std::min(limit, r.fullOccurrences);
            QString replaceText = text;
            if (r.occurrences < r.fullOccurrences) {
                replaceText = replaceWords(text, r.word, r.word + u"Z"_s, r.occurrences);
                ours.load(replaceText);
                bare.load(replaceText);
#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
                sci.load(replaceText);
#endif
                ts_tree_delete(tree);
                tree = raw.parse(sanitized(replaceText));
            }
            const QString with = r.word + u"_r"_s;
            std::vector<TSInputEdit> edits;
            const QString replaced = replaceWords(sanitized(replaceText), r.word, with, 0, &edits);
            QCOMPARE(int(edits.size()), r.occurrences);
            const QString oursBefore = ours.editor.toPlainText();
            const QString bareBefore = bare.edit.toPlainText();
#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
            const QString sciBefore = sci.sci.text();
#endif
            const QRegularExpression expression(u"\\b"_s + r.word + u"\\b"_s);

            const int sciReplaceMb = intSwitch("VARNEL_BENCH_SCALE_SCI_REPLACE_MB", 2);
            const bool sciReplaces = r.bytes <= qsizetype(sciReplaceMb) * 1'000'000;
            if (kHaveQScintilla && !sciReplaces)
                r.replaceNote = u"QScintilla's replace-all is left out above %1 MB "
                                "(VARNEL_BENCH_SCALE_SCI_REPLACE_MB): each of its replacements takes time in "
                                "proportion to the file"_s.arg(sciReplaceMb);
            std::vector<double> replaceOurs, replaceBare, replaceSci, reparse, undoOurs, undoBare, undoSci;
            Phases replacePhases, undoPhases;
            for (int round = 0; round < rounds(); ++round) {
                for (int side = 0; side < 4; ++side) {
                    switch ((side + round) % 4) {
                    case 0: {
                        QScrivane &e = ours.editor;
                        replaceOurs.push_back(
                            untilSettled([&] { e.replaceTextAll(r.word, with, true, true, false); },
                                         e.viewport(), ours.busy(), &replacePhases));
                        QCOMPARE(e.toPlainText().size(),
                                 oursBefore.size() + r.occurrences * (with.size() - r.word.size()));
                        undoOurs.push_back(
                            untilSettled([&] { e.undo(); }, e.viewport(), ours.busy(), &undoPhases));
                        QVERIFY(e.toPlainText() == oursBefore);
                        break;
                    }
                    case 1: {
                        QPlainTextEdit &e = bare.edit;
                        int count = 0;
                        replaceBare.push_back(untilSettled(
                            [&] { count = bench::replaceByHand(*e.document(), expression, with); },
                            e.viewport()));
                        QCOMPARE(count, r.occurrences);
                        undoBare.push_back(untilSettled([&] { e.undo(); }, e.viewport()));
                        QVERIFY(e.toPlainText() == bareBefore);
                        break;
                    }
                    case 2: {
#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
                        if (!sciReplaces)
                            break;
                        int count = 0;
                        replaceSci.push_back(
                            untilSettled([&] { count = sci.replaceAll(r.word, with); }, sci.sci.viewport()));
                        if (count != r.occurrences)
                            r.replaceNote
                                = u"QScintilla replaced %1 (its word characters differ)"_s.arg(count);
                        undoSci.push_back(untilSettled([&] { sci.sci.undo(); }, sci.sci.viewport()));
                        QVERIFY(sci.sci.text() == sciBefore);
#endif
                        break;
                    }
                    case 3: {
                        TSTree *copy = ts_tree_copy(tree);
                        TSTree *next = nullptr;
                        reparse.push_back(timedCall([&] {
                            for (const TSInputEdit &edit : edits)
                                ts_tree_edit(copy, &edit);
                            next = raw.parse(replaced, copy);
                        }));
                        ts_tree_delete(next);
                        ts_tree_delete(copy);
                        break;
                    }
                    }
                }
            }
            r.replaceOurs = median(replaceOurs);
            r.replaceBare = median(replaceBare);
            r.replaceSci = median(replaceSci);
            r.reparse = median(reparse);
            r.undoOurs = median(undoOurs);
            r.undoBare = median(undoBare);
            r.undoSci = median(undoSci);
            r.replaceCall = median(replacePhases.call);
            r.replacePaints = median(replacePhases.paints);
            r.undoCall = median(undoPhases.call);
            r.undoPaints = median(undoPhases.paints);
            qInfo(
                "replace-all of %d x '%s', %s: ours %.0f ms / undo %.0f ms, bare %.0f / %.0f ms, QScintilla "
                "%s / %s ms, raw edits + reparse %.0f ms",
                r.occurrences, qPrintable(r.word), input.label, r.replaceOurs, r.undoOurs, r.replaceBare,
                r.undoBare, number(r.replaceSci, 0).constData(), number(r.undoSci, 0).constData(), r.reparse);
        }
    }

    void cleanupTestCase()
    {
        printTables();
    }

private:
    static void inputRows()
    {
        QTest::addColumn<int>("index");
        const QStringList chosen = listSwitch("VARNEL_BENCH_SCALE_INPUTS", {u"1mb"_s, u"10mb"_s, u"flat"_s});
        for (int i = 0; i < int(std::size(kInputs)); ++i) {
            if (chosen.contains(QString::fromLatin1(kInputs[i].tag)))
                QTest::newRow(kInputs[i].label) << i;
        }
    }

    // --- One character ---

    static double insertOurs(Ours &ours, const Place &p)
    {
        QScrivane &e = ours.editor;
        e.setTextCursor(e.textCursor(QTextPoint {p.row, p.column}));
        quiesce(e.viewport(), ours.busy());
        QPenpoint caret = e.textCursor();
        const double spent = timedCall([&] { e._control->insertText(u"x"_s, caret); });
        e.undo();
        quiesce(e.viewport(), ours.busy());
        return spent;
    }

    static double keyOurs(Ours &ours, const Place &p, Phases *phases)
    {
        QScrivane &e = ours.editor;
        e.setTextCursor(e.textCursor(QTextPoint {p.row, p.column}));
        quiesce(e.viewport(), ours.busy());
        const double spent
            = untilSettled([&] { QTest::keyClick(&e, Qt::Key_X); }, e.viewport(), ours.busy(), phases);
        e.undo();
        quiesce(e.viewport(), ours.busy());
        return spent;
    }

    static void placeBare(Bare &bare, const Place &p)
    {
        QTextCursor cursor(bare.edit.document()->findBlockByNumber(p.row));
        cursor.setPosition(cursor.position() + p.column);
        bare.edit.setTextCursor(cursor);
        quiesce(bare.edit.viewport());
    }

    static double insertBare(Bare &bare, const Place &p)
    {
        placeBare(bare, p);
        QTextCursor cursor = bare.edit.textCursor();
        const double spent = timedCall([&] { cursor.insertText(u"x"_s); });
        bare.edit.undo();
        quiesce(bare.edit.viewport());
        return spent;
    }

    static double keyBare(Bare &bare, const Place &p, Phases *phases)
    {
        placeBare(bare, p);
        QPlainTextEdit &e = bare.edit;
        const double spent = untilSettled([&] { QTest::keyClick(&e, Qt::Key_X); }, e.viewport(), {}, phases);
        e.undo();
        quiesce(e.viewport());
        return spent;
    }

#ifdef VARNEL_BENCH_HAVE_QSCINTILLA
    static void placeSci(Sci &sci, const Place &p)
    {
        sci.sci.setCursorPosition(p.row, p.column);
        sci.sci.ensureCursorVisible();
        quiesce(sci.sci.viewport());
    }

    static double insertSci(Sci &sci, const Place &p)
    {
        placeSci(sci, p);
        const uintptr_t at = uintptr_t(sci.position(p));
        const double spent
            = timedCall([&] { sci.sci.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, at, "x"); });
        sci.sci.undo();
        quiesce(sci.sci.viewport());
        return spent;
    }

    static double keySci(Sci &sci, const Place &p, Phases *phases)
    {
        placeSci(sci, p);
        const double spent
            = untilSettled([&] { QTest::keyClick(&sci.sci, Qt::Key_X); }, sci.sci.viewport(), {}, phases);
        sci.sci.undo();
        quiesce(sci.sci.viewport());
        return spent;
    }
#endif

    // --- Memory ---

    // Heap in use at each stage of loading and highlighting, then each of our parts
    // taken away in turn: the format ranges, the highlighter, our block user data.
    static Shares probeOurs(const QString &text, int *lines, bool *hooksSeeLibrary)
    {
        Shares s;
        auto editor = std::make_unique<QScrivane>();
        editor->resize(1000, 800);
        editor->show();
        quiesce(editor->viewport());
        const size_t shown = heapInUse();
        editor->setPlainText(text);
        quiesce(editor->viewport());
        QTextDocumentEx *document = editor->document();
        const double rows = document->blockCount();
        *lines = document->blockCount();
        const size_t loaded = heapInUse();

        const long long tsBefore = tsLiveBytes;
        auto glossmark = std::make_unique<PythonGlossmark>(Q_CODE_LIGHT);
        document->setGlossmark(glossmark.get());
        glossmark->setDocument(document);
        glossmark->rehighlight();
        PythonGlossmark *g = glossmark.get();
        quiesce(editor->viewport(), [g] { return g->isRunning(); });
        const size_t highlighted = heapInUse();
        const long long tsHeld = tsLiveBytes - tsBefore;

        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            // Only a highlighted block has a layout of ours; asking others would make one.
            if (b.userState() != -1 && !b.layout()->formats().isEmpty())
                b.layout()->clearFormats();
        }
        quiesce(editor->viewport());
        const size_t withoutFormats = heapInUse();

        document->setGlossmark(nullptr);
        glossmark.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const size_t withoutHighlighter = heapInUse();

        for (QTextBlock b = document->begin(); b.isValid(); b = b.next()) {
            if (b.userData())
                b.setUserData(nullptr);
        }
        const size_t withoutUserData = heapInUse();

        s.total = double(highlighted - shown) / rows;
        s.afterLoad = double(loaded - shown) / rows;
        s.formats = (double(highlighted) - double(withoutFormats)) / rows;
        s.highlighter = (double(withoutFormats) - double(withoutHighlighter)) / rows;
        s.userData = (double(withoutHighlighter) - double(withoutUserData)) / rows;
        s.qt = (double(withoutUserData) - double(shown)) / rows;
        *hooksSeeLibrary = tsHeld > 0;
        s.treeSitter = tsHeld > 0 ? double(tsHeld) / rows : kNone;
        return s;
    }

    // --- The tables ---

    void printTables() const
    {
        if (results.empty())
            return;
        const auto out = [](const QByteArray &line) { std::printf("%s\n", line.constData()); };
        out("");
        out("bench_scale: medians of " + QByteArray::number(rounds())
            + " interleaved rounds, 1000x800 offscreen; load average " + _loadAtStart.toLatin1()
            + " at the start, " + loadAverage().toLatin1() + " at the end ("
            + QByteArray::number(QThread::idealThreadCount()) + " CPUs); run took "
            + QByteArray::number(_started.elapsed() / 1000.0, 'f', 0) + " s");
        if (!kHaveQScintilla)
            out("QScintilla: not built (libqscintilla2-qt6-dev missing, or VARNEL_BENCH_QSCINTILLA=OFF)");
        for (const Results &r : results)
            out("  " + r.label.toLatin1() + ": " + QByteArray::number(r.bytes) + " bytes, "
                + QByteArray::number(r.lines) + " lines");

        out("");
        out("| row | input | varnel (highlighter bound) | bare QPlainTextEdit | QScintilla |");
        out("|---|---|---|---|---|");
        for (const Results &r : results) {
            const QByteArray in = r.label.toLatin1();
            if (!std::isnan(r.insertOurs))
                out("| one character inserted through the control (no repaint), ms | " + in + " | "
                    + number(r.insertOurs, 3) + " | " + number(r.insertBare, 3) + " | "
                    + number(r.insertSci, 3) + " (styles in paint) |");
            if (!std::isnan(r.keyOurs))
                out("| one character, until highlighted and repainted, ms | " + in + " | " + number(r.keyOurs)
                    + " | " + number(r.keyBare) + " | " + number(r.keySci) + " |");
            if (!std::isnan(r.replaceOurs)) {
                out("| replace-all of " + QByteArray::number(r.occurrences) + " whole words '"
                    + r.word.toLatin1() + "', and its undo, ms | " + in + " | " + number(r.replaceOurs, 1)
                    + " / " + number(r.undoOurs, 1) + " | " + number(r.replaceBare, 1) + " / "
                    + number(r.undoBare, 1) + " | " + number(r.replaceSci, 1) + " / " + number(r.undoSci, 1)
                    + " |");
                if (r.occurrences != r.fullOccurrences) {
                    const double f = double(r.fullOccurrences) / r.occurrences;
                    // Only what grows with the count: each replacement's own work. The
                    // highlighting after the call grows with the rows it reaches instead.
                    out("| (capped: the later " + QByteArray::number(r.fullOccurrences - r.occurrences)
                        + " were renamed beforehand; the replace-all call alone, linearly extrapolated to "
                          "all "
                        + QByteArray::number(r.fullOccurrences) + ", not measured), ms | " + in + " | "
                        + number(r.replaceCall * f, 0) + " + highlighting | " + number(r.replaceBare * f, 0)
                        + " | " + number(r.replaceSci * f, 0) + " |");
                }
            }
            if (!std::isnan(r.ours.total))
                out("| memory per line after load and full highlight, B | " + in + " | "
                    + number(r.ours.total, 0) + " | " + number(r.bare, 0) + " | " + number(r.sci, 0) + " |");
        }
        for (const Results &r : results) {
            if (!r.replaceNote.isEmpty())
                out("  " + r.label.toLatin1() + ": " + r.replaceNote.toLatin1());
        }

        out("");
        out("| target | input | varnel | baseline | ratio | at most |");
        out("|---|---|---|---|---|---|");
        for (const Results &r : results) {
            const QByteArray in = r.label.toLatin1();
            if (!std::isnan(r.insertOurs)) {
                const double base = r.insertBare + r.treeEdit;
                out("| one character through the control vs bare insert + ts_tree_edit | " + in + " | "
                    + number(r.insertOurs, 3) + " ms | " + number(r.insertBare, 3) + " + "
                    + number(r.treeEdit, 4) + " ms | " + times(r.insertOurs / base) + " | 3x (10 MB) |");
            }
            if (!std::isnan(r.keyOurs))
                out("| keystroke until highlighted and repainted vs QScintilla's | " + in + " | "
                    + number(r.keyOurs) + " ms | " + number(r.keySci) + " ms | " + times(r.keyOurs / r.keySci)
                    + " | 1x (1 MB, 10 MB) |");
            if (!std::isnan(r.replaceOurs)) {
                out("| replace-all vs bare edit block + tree edits and one incremental reparse | " + in
                    + " | " + number(r.replaceOurs, 1) + " ms | " + number(r.replaceBare, 1) + " + "
                    + number(r.reparse, 1) + " ms | " + times(r.replaceOurs / (r.replaceBare + r.reparse))
                    + " | 3x (10 MB) |");
                out("| its undo vs bare undo | " + in + " | " + number(r.undoOurs, 1) + " ms | "
                    + number(r.undoBare, 1) + " ms | " + times(r.undoOurs / r.undoBare) + " | 3x (10 MB) |");
            }
            if (!std::isnan(r.ours.total))
                out("| memory per line vs bare + tree-sitter's tree | " + in + " | " + number(r.ours.total, 0)
                    + " B | " + number(r.bare, 0) + " + " + number(r.rawTree, 0) + " B | "
                    + times(r.ours.total / (r.bare + r.rawTree)) + " | 1.15x (10 MB) |");
        }

        out("");
        for (const Results &r : results) {
            if (!std::isnan(r.keyCall))
                out(r.label.toLatin1() + ", keystroke: the key event returns after " + number(r.keyCall)
                    + " ms in varnel, then " + number(r.keyPaints, 0) + " viewport paint(s); bare "
                    + number(r.keyCallBare) + " ms, " + number(r.keyPaintsBare, 0) + " paint(s); QScintilla "
                    + number(r.keyCallSci) + " ms, " + number(r.keyPaintsSci, 0) + " paint(s)");
            if (!std::isnan(r.replaceCall))
                out(r.label.toLatin1() + ", replace-all in varnel: the call returns after "
                    + number(r.replaceCall, 1) + " ms, then " + number(r.replacePaints, 0)
                    + " viewport paints until settled; its undo: " + number(r.undoCall, 1) + " ms, then "
                    + number(r.undoPaints, 0) + " paints");
        }

        bool memory = false;
        for (const Results &r : results)
            memory = memory || !std::isnan(r.ours.total);
        if (!memory)
            return;
        out("");
        QByteArray head = "| memory per line, B |";
        QByteArray rule = "|---|";
        for (const Results &r : results) {
            head += " " + r.label.toLatin1() + " |";
            rule += "---|";
        }
        out(head);
        out(rule);
        const auto row = [&](const QByteArray &name, const std::function<double(const Results &)> &value) {
            QByteArray line = "| " + name + " |";
            for (const Results &r : results)
                line += " " + number(value(r), 0) + " |";
            out(line);
        };
        row("varnel, total after load and full highlight", [](const Results &r) { return r.ours.total; });
        row("  after load, before the highlighter is bound",
            [](const Results &r) { return r.ours.afterLoad; });
        row("  after load, over the bare widget's",
            [](const Results &r) { return r.ours.afterLoad - r.bare; });
        row("  Qt's block and layout data (what is left without our parts)",
            [](const Results &r) { return r.ours.qt; });
        row("    of it the text itself, UTF-16", [](const Results &r) { return r.textPerLine; });
        row("  our block user data", [](const Results &r) { return r.ours.userData; });
        row("  format ranges", [](const Results &r) { return r.ours.formats; });
        row("  the highlighter: its copies of the text, caches, parser, queries and tree",
            [](const Results &r) { return r.ours.highlighter; });
        row("    of it tree-sitter's heap: tree, parser, queries (allocator hooks; '-': another core)",
            [](const Results &r) { return r.ours.treeSitter; });
        row("    of it the highlighter's own: copies of the text, caches (the raw tree taken off on '-')",
            [](const Results &r) {
                const double tree = std::isnan(r.ours.treeSitter) ? r.rawTree : r.ours.treeSitter;
                return r.ours.highlighter - tree;
            });
        row("bare QPlainTextEdit", [](const Results &r) { return r.bare; });
        row("tree-sitter's own tree of the same text (allocator hooks)",
            [](const Results &r) { return r.rawTree; });
        row("  the same tree by heap in use", [](const Results &r) { return r.rawTreeHeap; });
        row("QScintilla", [](const Results &r) { return r.sci; });
        std::fflush(stdout);
    }

    QElapsedTimer _started;
    QString _loadAtStart;
};

int main(int argc, char **argv)
{
    // Before tree-sitter allocates anything, so every block it frees was counted.
    ts_set_allocator(tsMalloc, tsCalloc, tsRealloc, tsFree);
    // A full run takes most of an hour; Qt Test would stop a function after five minutes.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", "86400000");
    // No caret blinking in Qt's editors or QScintilla: it would add paints.
    QApplication::setCursorFlashTime(0);
    ScaleApp app(argc, argv);
    app.clock.start();
    BenchScale bench;
    return QTest::qExec(&bench, argc, argv);
}

#include "bench_scale.moc"
