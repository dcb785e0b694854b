/*
 * Compares two versions of a short Python file in two viewers, a light one above a dark one. Both
 * come from the same builder, which ties a highlighter to each side before it loads the texts, and
 * compares them before it sets the highlight mode and folds the unchanged stretches. Each viewer
 * is given both texts itself. The button changes the highlight mode of the dark viewer alone.
 */
#include "pages.h"

#include "pagekit.h"
#include "varnel/gui/action.h"
#include "varnel/widgets/pariscope/pariscope.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// The left side. Its docstring and the signature of __init__ differ in part from kTarget, and its
// save method is missing there, so the comparison has both changed and removed lines to show.
const char *const kBase = R"PY(import json
from pathlib import Path


class Settings:
    """Values read from a JSON file."""

    def __init__(self, path):
        self.path = path
        self.values = {}

    def load(self):
        with open(self.path) as stream:
            self.values = json.load(stream)
        return self.values

    def get(self, key, default=None):
        return self.values.get(key, default)

    def save(self):
        with open(self.path, "w") as stream:
            json.dump(self.values, stream)


def main():
    settings = Settings("settings.json")
    settings.load()
    print(settings.get("theme"))
)PY";

// The right side. The last print is a line that kBase lacks, while the imports and get are the
// same in both and give the folding something to hide.
const char *const kTarget = R"PY(import json
from pathlib import Path


class Settings:
    """Values read from a JSON file, with defaults."""

    def __init__(self, path: Path, defaults=None):
        self.path = path
        self.values = dict(defaults or {})

    def load(self):
        with self.path.open() as stream:
            self.values.update(json.load(stream))
        return self.values

    def get(self, key, default=None):
        return self.values.get(key, default)


def main():
    settings = Settings(Path("settings.json"), {"theme": "light"})
    settings.load()
    print(settings.get("theme"))
    print(settings.get("font", "mono"))
)PY";

// A viewer comparing the two versions in one scheme, highlighted as Python.
QPariscope *makeViewer(const QCodeDiffScheme &scheme, QDiffHighlightMode mode, QWidget *parent)
{
    auto *viewer = new QPariscope(nullptr, PLAIN_TEXT_FEATURES, nullptr, PLAIN_TEXT_FEATURES, parent);
    viewer->setScheme(scheme);
    // Each side has a document of its own and needs its own highlighter. Document and highlighter
    // are told of each other, and the viewer owns both highlighters.
    for (QTextDocumentEx *document : {viewer->baseDocument(), viewer->targetDocument()}) {
        // The diff scheme serves as the code scheme too, so the Python colours match the viewer
        // around them.
        auto *glossmark = new PythonGlossmark(scheme);
        glossmark->setParent(viewer);
        document->setGlossmark(glossmark);
        glossmark->setDocument(document);
    }
    viewer->setBaseLabel(QStringLiteral("settings.py (yesterday)"));
    viewer->setTargetLabel(QStringLiteral("settings.py (today, editable)"));
    viewer->setBasePlainText(QString::fromUtf8(kBase));
    viewer->setTargetPlainText(QString::fromUtf8(kTarget));
    // The refresh waits until both texts are in, so that it compares the full pair.
    viewer->refresh();
    viewer->setHighlightMode(mode);
    // "Collapse Unchanged" on: the unchanged stretches fold on both sides under waves.
    viewer->_foldAllAction->setChecked(true);
    return viewer;
}

} // namespace

// The page is returned without a parent, so the caller has to take it over; both viewers belong to
// the page.
QWidget *createPariscopePage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *light = makeViewer(Q_DIFF_CODE_LIGHT, QDiffHighlightMode::LineOnly, page);
    auto *dark = makeViewer(Q_DIFF_CODE_DARK, QDiffHighlightMode::CharAndLine, page);

    // `gallery --demo` steps the dark viewer on to its next highlight mode.
    auto *nextMode = new QPushButton(QStringLiteral("Next highlight mode"), page);
    nextMode->setObjectName(QStringLiteral("gallery-demo"));
    // The dark viewer is the context object, so the connection ends with it and the handler cannot
    // run on a deleted viewer.
    QObject::connect(nextMode, &QPushButton::clicked, dark, [dark] {
        // The modes go round in a ring. The viewer starts in CharAndLine, so the first click gives
        // NONE, the second LineOnly and the third CharAndLine again.
        const QDiffHighlightMode mode = dark->highlightMode();
        dark->setHighlightMode(mode == QDiffHighlightMode::LineOnly          ? QDiffHighlightMode::CharAndLine
                                   : mode == QDiffHighlightMode::CharAndLine ? QDiffHighlightMode::NONE
                                                                             : QDiffHighlightMode::LineOnly);
    });

    auto *bar = new QHBoxLayout;
    bar->addWidget(pageHeading(QStringLiteral("QPariscope")));
    bar->addWidget(new QLabel(QStringLiteral("Two versions of a file, light and dark; type on the right "
                                             "and the comparison follows. The arrows copy a change "
                                             "across; a chevron or a wave unfolds a stretch."),
                              page),
                   1);
    bar->addWidget(nextMode);
    layout->addLayout(bar);
    // Equal stretch factors share the height left under the bar evenly between the viewers.
    layout->addWidget(light, 1);
    layout->addWidget(dark, 1);
    return page;
}
