#include "pages.h"

#include "varnel/gui/letterform_setup.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using namespace varnel;

namespace {

const char *const SAMPLE = R"(import math
from dataclasses import dataclass


@dataclass
class Point:
    """A point of the plane."""

    x: float
    y: float

    def distance(self, other: "Point") -> float:
        dx = self.x - other.x
        dy = self.y - other.y
        return math.hypot(dx, dy)

    def moved(self, dx: float, dy: float) -> "Point":
        return Point(self.x + dx, self.y + dy)


def perimeter(points: list[Point]) -> float:
    total = 0.0
    for here, there in zip(points, points[1:] + points[:1]):
        total += here.distance(there)
    return total


if __name__ == "__main__":
    square = [Point(0, 0), Point(1, 0), Point(1, 1), Point(0, 1)]
    print(f"perimeter: {perimeter(square):.2f}")
)";

int indentation(const QString &line)
{
    int count = 0;
    while (count < line.size() && line.at(count) == u' ')
        ++count;
    return count;
}

// Fold records by hand, until a highlighter computes them: every "class" and "def"
// block runs to the last line indented deeper than its header.
void addFoldRecords(QTextDocumentEx *document)
{
    const QStringList lines = document->toPlainText().split(u'\n');
    static const QRegularExpression header(QStringLiteral("^\\s*(class|def)\\b"));
    for (int first = 0; first < lines.size(); ++first) {
        if (!header.match(lines[first]).hasMatch())
            continue;
        const int level = indentation(lines[first]);
        int last = first;
        for (int n = first + 1; n < lines.size(); ++n) {
            if (lines[n].trimmed().isEmpty())
                continue;
            if (indentation(lines[n]) <= level)
                break;
            last = n;
        }
        if (last > first)
            document->setBlockUserData(first, QStringLiteral("fold"),
                                       QFoldRegionPtr::create(last - first + 1));
    }
}

// What the host shows for a hovered word: Markdown, filled in by the host.
QString hoverMarkdown(const QString &word, int line)
{
    return QStringLiteral("**`%1`** on line %2\n\n"
                          "A *Markdown* sample from the host: the editor only says where the "
                          "pointer rests, the host decides what to show.\n\n"
                          "```python\nhelp(%1)\n```\n")
        .arg(word)
        .arg(line);
}

// The README's host code places the pop-over with this very function (a test keeps
// the two alike): below the hovered row, at the pointer's x, as the hover point is
// given, and wholly on the screen that holds that point, as Qt keeps its tool tips.
void placeHoverPopover(varnel::QScrivane *editor, const varnel::QPenpoint &cursor, const QPoint &globalPos)
{
    QWidget *popover = editor->hoverPopover();
    const QScreen *screen = QGuiApplication::screenAt(globalPos);
    const QRect area = (screen ? screen : editor->screen())->availableGeometry();
    QPoint pos = globalPos;
    // No room below the row: above it.
    if (pos.y() + popover->height() > area.bottom() + 1)
        pos.setY(editor->viewport()->mapToGlobal(editor->cursorRect(cursor).topLeft()).y()
                 - popover->height());
    pos.setX(std::max(area.left(), std::min(pos.x(), area.right() + 1 - popover->width())));
    pos.setY(std::max(area.top(), std::min(pos.y(), area.bottom() + 1 - popover->height())));
    popover->move(pos);
}

// Hover information and symbol links, answered by the page as a host would.
void connectHostAnswers(QScrivane *editor, QLabel *linkLabel)
{
    QObject::connect(editor, &QScrivane::hoverActivated, editor,
                     [editor](const QPenpoint &cursor, const QPoint &globalPos) {
                         QPenpoint word = cursor;
                         word.select(QTextCursor::WordUnderCursor);
                         QCodeHoverPopover *popover = editor->hoverPopover();
                         popover->setMarkdown(hoverMarkdown(word.selectedText(), cursor.blockNumber() + 1));
                         popover->resize(340, 150);
                         placeHoverPopover(editor, cursor, globalPos);
                         popover->show();
                     });
    QObject::connect(editor, &QScrivane::hoverDeactivated, editor,
                     [editor] { editor->hoverPopover()->hide(); });
    QObject::connect(editor, &QScrivane::signjumpActivated, linkLabel, [linkLabel](const QPenpoint &cursor) {
        linkLabel->setText(QStringLiteral("Link: \"%1\" on line %2")
                               .arg(cursor.selectedText())
                               .arg(cursor.blockNumber() + 1));
    });
}

// The page's features: plain text's, with "." asking for completion as after an
// object in Python.
QLanguageFeaturesPtr pageFeatures()
{
    auto features = std::make_shared<QLanguageFeatures>(*PLAIN_TEXT_FEATURES);
    features->autoCompletionTriggerCharacters = {QStringLiteral(".")};
    return features;
}

// What the host proposes: every name of the sample, once, in the order they appear.
QList<QCodeCompletionItemPtr> sampleWords()
{
    static const QRegularExpression name(QStringLiteral("[A-Za-z_]\\w*"));
    QStringList words;
    for (const QRegularExpressionMatch &match : name.globalMatch(QString::fromUtf8(SAMPLE))) {
        if (!words.contains(match.captured()))
            words << match.captured();
    }
    QList<QCodeCompletionItemPtr> items;
    for (const QString &word : std::as_const(words))
        items << QCodeCompletionItemPtr::create(word, word);
    return items;
}

// Completion, answered by the page as a host would: at once, or after a short delay
// as a language server might, while "later" is checked.
void connectCompletion(QScrivane *editor, QCheckBox *later)
{
    QObject::connect(editor, &QScrivane::completionRequested, editor, [editor, later] {
        if (!later->isChecked()) {
            editor->setCompletionItems(sampleWords());
            return;
        }
        QTimer::singleShot(300, editor, [editor] { editor->setCompletionItems(sampleWords()); });
    });
}

// Keys typed into the editor as the user would type them; "\n" is Return.
void typeInto(QScrivane *editor, const QString &keys)
{
    for (const QChar c : keys) {
        const bool enter = c == u'\n';
        QKeyEvent press(QEvent::KeyPress, enter ? Qt::Key_Return : Qt::Key(c.toUpper().unicode()),
                        Qt::NoModifier, enter ? QStringLiteral("\r") : QString(c));
        QCoreApplication::sendEvent(editor, &press);
    }
}

// The pointer coming to rest on a word: the hover shows after its delay.
void restOnWord(QScrivane *editor, QTextPoint where)
{
    const QPoint pos = editor->cursorRect(editor->textCursor(where)).center();
    QMouseEvent move(QEvent::MouseMove, QPointF(pos), QPointF(editor->viewport()->mapToGlobal(pos)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor->viewport(), &move);
}

// When each line last changed, as a host would read it from the file's history:
// some lines long ago, some yesterday, a few just now.
QString sampleTimestamps()
{
    const QDateTime now = QDateTime::currentDateTime();
    QStringList entries;
    auto changed = [&](int first, int last, qint64 secondsAgo) {
        for (int line = first; line <= last; ++line)
            entries << QStringLiteral("%1;%2").arg(line).arg(now.addSecs(-secondsAgo).toString(Qt::ISODate));
    };
    changed(1, 33, 40 * 86400);
    changed(5, 19, 2 * 86400);
    changed(22, 26, 5 * 3600);
    changed(13, 16, 20 * 60);
    changed(29, 32, 5 * 60);
    return entries.join(u'\n');
}

} // namespace

QWidget *createScrivanePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *document = new QTextDocumentEx(page);
    auto *editor = new QScrivane(document, pageFeatures(), defaultCodeExtensions(), page);
    QFont font;
    font.setFamilies(Q_FONT_FAMILIES_MONOSPACE);
    font.setPointSize(11);
    editor->setFont(font);
    editor->setPlainText(QString::fromUtf8(SAMPLE));
    auto *glossmark = new PythonGlossmark(Q_CODE_LIGHT);
    glossmark->setParent(page);
    document->setGlossmark(glossmark);
    glossmark->setDocument(document);
    glossmark->rehighlight();
    addFoldRecords(document);
    auto *timestamps = editor->extension<Datemargin>();
    timestamps->setTimestamps(sampleTimestamps());
    timestamps->setTimestampVisible(true);
    // The method "moved" starts folded.
    document->foldRegion(16);
    editor->setTextCursor(editor->textCursor(QTextPoint {13, 8}));
    editor->verticalScrollBar()->setValue(0);

    auto *dark = new QCheckBox(QStringLiteral("Dark scheme"), page);
    QObject::connect(dark, &QCheckBox::toggled, editor, [editor, glossmark](bool on) {
        editor->setScheme(on ? Q_CODE_DARK : Q_CODE_LIGHT);
        glossmark->setScheme(editor->scheme());
        glossmark->rehighlight();
    });

    // The edit, highlight and decoration timings in the editor's top-right corner.
    auto *perf = new QCheckBox(QStringLiteral("Performance tracing"), page);
    QObject::connect(perf, &QCheckBox::toggled, editor, [editor](bool on) { editor->setPerfTracing(on); });

    // The code decorator marks every "total".
    auto *mark = new QCheckBox(QStringLiteral("Mark \"total\""), page);
    QObject::connect(mark, &QCheckBox::toggled, editor, [editor](bool on) {
        if (!on) {
            editor->unsetDecorations(QTextDecoratorType::SearchResult);
            return;
        }
        QColor color(editor->scheme().matchedColor());
        color.setAlpha(70);
        QTextCharFormat format;
        format.setBackground(color);
        QList<QTextDecoration> found;
        QTextDocument *text = editor->document();
        const QRegularExpression word(QStringLiteral("\\btotal\\b"));
        for (QTextCursor at = text->find(word); !at.isNull(); at = text->find(word, at))
            found.append(QTextDecoration(at, format));
        editor->setDecorations(QTextDecoratorType::SearchResult, found);
    });
    mark->setChecked(true);

    // The host answers completion requests with the sample's names.
    auto *later = new QCheckBox(QStringLiteral("Complete after 300 ms"), page);
    connectCompletion(editor, later);

    auto *hint
        = new QLabel(QStringLiteral("Type for completion (Up, Down, Enter or Tab, Escape), rest on a word "
                                    "for a hover, Ctrl+click a word for a link; a chevron or \"...\" "
                                    "folds and unfolds; a double-click on the timestamps shows or hides "
                                    "the times."),
                     page);
    hint->setWordWrap(true);
    auto *linkLabel = new QLabel(page);
    connectHostAnswers(editor, linkLabel);

    // `gallery --demo` clicks it: the dark scheme, "po" typed on a new line of
    // perimeter() with its proposals open, and the pointer resting on "distance".
    auto *demo = new QPushButton(QStringLiteral("Dark, complete, hover"), page);
    demo->setObjectName(QStringLiteral("gallery-demo"));
    QObject::connect(demo, &QPushButton::clicked, editor, [editor, dark] {
        dark->setChecked(true);
        editor->setFocus();
        editor->setTextCursor(editor->textCursor(QTextPoint {21, 15}));
        typeInto(editor, QStringLiteral("\npo"));
        restOnWord(editor, QTextPoint {11, 10});
    });

    // The find-and-replace bar opens with Ctrl+F in the editor, or from here.
    auto *find = new QPushButton(QStringLiteral("Find and replace"), page);
    QObject::connect(find, &QPushButton::clicked, editor,
                     [editor] { editor->extension<FindReplacePanel>()->openSearch(); });

    auto *bar = new QHBoxLayout;
    bar->addWidget(dark);
    bar->addWidget(mark);
    bar->addWidget(find);
    bar->addWidget(perf);
    bar->addWidget(later);
    bar->addWidget(demo);
    bar->addStretch(1);
    auto *notes = new QHBoxLayout;
    notes->addWidget(hint, 1);
    notes->addWidget(linkLabel);
    layout->addLayout(bar);
    layout->addLayout(notes);
    layout->addWidget(editor, 1);
    return page;
}
