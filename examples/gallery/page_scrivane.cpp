#include "pages.h"

#include "varnel/gui/letterform_setup.h"
#include "varnel/widgets/scrivane/extensions/findreplacepanel.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QVBoxLayout>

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

} // namespace

QWidget *createScrivanePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *document = new QTextDocumentEx(page);
    auto *editor = new QScrivane(document, PLAIN_TEXT_FEATURES, defaultCodeExtensions(), page);
    QFont font;
    font.setFamilies(Q_FONT_FAMILIES_MONOSPACE);
    font.setPointSize(11);
    editor->setFont(font);
    editor->setPlainText(QString::fromUtf8(SAMPLE));
    addFoldRecords(document);
    // The method "moved" starts folded.
    document->foldRegion(16);
    editor->setTextCursor(editor->textCursor(QTextPoint {13, 8}));
    editor->verticalScrollBar()->setValue(0);

    auto *dark = new QCheckBox(QStringLiteral("Dark scheme"), page);
    dark->setObjectName(QStringLiteral("gallery-demo")); // --demo switches to the dark scheme
    QObject::connect(dark, &QCheckBox::toggled, editor,
                     [editor](bool on) { editor->setScheme(on ? Q_CODE_DARK : Q_CODE_LIGHT); });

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

    // The find-and-replace bar opens with Ctrl+F in the editor, or from here.
    auto *find = new QPushButton(QStringLiteral("Find and replace"), page);
    QObject::connect(find, &QPushButton::clicked, editor,
                     [editor] { editor->extension<FindReplacePanel>()->openSearch(); });

    auto *hint = new QLabel(QStringLiteral("Click a chevron in the margin to fold or unfold."), page);
    auto *bar = new QHBoxLayout;
    bar->addWidget(dark);
    bar->addWidget(mark);
    bar->addWidget(find);
    bar->addStretch(1);
    bar->addWidget(hint);
    layout->addLayout(bar);
    layout->addWidget(editor, 1);
    return page;
}
