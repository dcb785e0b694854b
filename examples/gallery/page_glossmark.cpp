/*
 * Sets up a page with an editable Python sample that is coloured as it is typed, next to a list of
 * its fold regions. One document, owned by the page, is shared by the highlighter, the editor and
 * the list. After each edit the host first has the highlighter update the fold regions and then
 * reads them back from the document. The checkbox gives the same scheme to the highlighter and to
 * the editor's style sheet, so the text and its background change together.
 */
#include "pages.h"

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <optional>

using namespace varnel;

namespace {

// The raw literal keeps \t as two characters, a real Python escape for the highlighter to find,
// and the PY delimiter lets the text hold quotes and brackets freely.
const char *kSample = R"PY("""A small module to show the highlighter.

Every row of a string keeps its colour, around an escape (\t) too.
"""

import dataclasses
from pathlib import Path

MAX_ITEMS = 10  # a constant


@dataclasses.dataclass
class Inventory:
    """Items and their counts."""

    items: dict[str, int]

    def add(self, name: str, count: int = 1) -> None:
        if count <= 0:
            raise ValueError(f"count must be positive, not {count!r}")
        self.items[name] = self.items.get(name, 0) + count

    def report(self):
        for name, count in sorted(self.items.items()):
            print(f"{name:>12}: {count}")
        return len(self.items)


def load(path: Path) -> Inventory:
    inventory = Inventory({})
    with path.open() as lines:
        for line in lines:
            match line.split():
                case [name, count]:
                    inventory.add(name, int(count))
                case _:
                    continue
    return inventory
)PY";

// An editor that announces every change of its document as the code editor's
// editing control does: each change is compared with the text before it.
class AnnouncingEdit : public QPlainTextEdit
{
public:
    explicit AnnouncingEdit(QTextDocumentEx *document, QWidget *parent)
        : QPlainTextEdit(parent)
    {
        setDocument(document);
        // The first recorder has to exist before the first edit, because that edit is compared
        // with the text the recorder started from.
        _recorder.emplace(document);
        connect(document, &QTextDocument::contentsChanged, this, [this, document] {
            // Destroying the recorder ends the comparison with the old text, and the new one
            // starts from the present text. contentsChanged also comes for mere formatting, where
            // the text is the same.
            _recorder.reset(); // announces the difference, if there is one
            _recorder.emplace(document);
        });
    }

private:
    std::optional<QTextContentsChangeRecorder> _recorder;
};

void applyScheme(QPlainTextEdit *editor, const QCodeScheme &scheme)
{
    // Each call replaces the whole sheet, so nothing of the former scheme remains.
    editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: %1; color: %2; selection-background-color: %3; }")
            .arg(scheme.backgroundColor(), scheme.normalColor(), scheme.selectionColor()));
}

void listFolds(QListWidget *list, QTextDocumentEx *document)
{
    // The list is filled from nothing each time, so a region that is gone leaves no row behind.
    list->clear();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (const QFoldRegion *region = document->foldRegionAt(block)) {
            // Blocks count from 0 and the shown lines from 1. A region at block 12 with a
            // blockCount of 4 gives first = 13 and the range 13-16.
            const int first = block.blockNumber() + 1;
            list->addItem(QStringLiteral("lines %1-%2: %3")
                              .arg(first)
                              .arg(first + region->blockCount - 1)
                              .arg(block.text().trimmed()));
        }
    }
}

} // namespace

QWidget *createHighlighterPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *document = new QTextDocumentEx(page);
    // The text goes in before the editor exists, so the editor's first recorder starts from the
    // sample and not from an empty document.
    document->setPlainText(QString::fromUtf8(kSample));
    auto *glossmark = new PythonGlossmark(Q_CODE_LIGHT);
    glossmark->setParent(page);
    document->setGlossmark(glossmark);
    glossmark->setDocument(document);
    glossmark->rehighlight();

    auto *editor = new AnnouncingEdit(document, page);
    editor->setFont(QFont(QStringLiteral("JetBrains Mono"), 11));
    applyScheme(editor, Q_CODE_LIGHT);

    auto *folds = new QListWidget(page);
    folds->setMaximumWidth(320);
    // listFolds only reads what the document holds, so the regions must be updated before it runs,
    // here and after each edit.
    glossmark->updateFoldRegions();
    listFolds(folds, document);
    // The host decides when fold regions are brought up to date: here after each edit.
    QObject::connect(document, &QTextDocumentEx::textEditChanged, page, [glossmark, folds, document] {
        glossmark->updateFoldRegions();
        listFolds(folds, document);
    });

    auto *dark = new QCheckBox(QStringLiteral("Dark scheme"), page);
    dark->setObjectName(QStringLiteral("gallery-demo")); // `gallery --demo` switches to the dark scheme
    QObject::connect(dark, &QCheckBox::toggled, page, [glossmark, editor](bool on) {
        const QCodeScheme &scheme = on ? Q_CODE_DARK : Q_CODE_LIGHT;
        glossmark->setScheme(scheme);
        applyScheme(editor, scheme);
        // The text already in the document is coloured anew once the scheme is set; the other
        // order would colour it with the old one.
        glossmark->rehighlight();
    });

    auto *bar = new QHBoxLayout;
    bar->addWidget(
        new QLabel(QStringLiteral("PythonGlossmark on a QTextDocumentEx; type to see it follow."), page), 1);
    bar->addWidget(dark);
    layout->addLayout(bar);
    auto *body = new QHBoxLayout;
    body->addWidget(editor, 1);
    auto *side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("Fold regions"), page));
    side->addWidget(folds, 1);
    body->addLayout(side);
    layout->addLayout(body, 1);
    return page;
}
