/*
 * Measures key presses and syntax highlighting in a small editor and shows the results in displays
 * floating over its text. The editor and the highlighter each own a Pacemeter and mark a
 * measurement with a begin and an end of the same name; a display is given the Pacemeter it reads
 * from. All displays sit in one pane, which is put back at the top right of the viewport when a
 * display's size hint or the viewport's size changes.
 */
#include "pages.h"

#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/pacemete.h"

#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSyntaxHighlighter>
#include <QTextDocument>
#include <QVBoxLayout>

using namespace varnel;

namespace {

// A stand-in highlighter that times every block it highlights.
class TimedHighlighter : public QSyntaxHighlighter
{
public:
    explicit TimedHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
    { }

    // Shared and public, so that the page can hand it to the display while the highlighter goes on
    // using it.
    PacemeterPtr pacemeter = std::make_shared<Pacemeter>();

protected:
    void highlightBlock(const QString &text) override
    {
        // Read before begin, so that finding the block number is not part of the measured time.
        const int block = currentBlock().blockNumber();
        pacemeter->begin(QStringLiteral("document.syntaxhighlight"));
        QTextCharFormat keyword;
        keyword.setForeground(QColor(0x00, 0x55, 0xaa));
        keyword.setFontWeight(QFont::Bold);
        for (const QString &word : {QStringLiteral("def"), QStringLiteral("return")}) {
            // indexOf gives -1 when no match is left, which ends the loop; searching on from at +
            // 1 keeps it from finding the same match again.
            for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1))
                setFormat(int(at), int(word.size()), keyword);
        }
        // The name must be the one given to begin. The pair is a half-open range of blocks: block
        // 3 is reported as (3, 4).
        pacemeter->end(QStringLiteral("document.syntaxhighlight"),
                       QVariant::fromValue(std::pair(block, block + 1)));
    }
};

// Times from a key press to the document change it causes, as the code editor does.
class TracedEditor : public QPlainTextEdit
{
public:
    explicit TracedEditor(QWidget *parent)
        : QPlainTextEdit(parent)
    {
        connect(document(), &QTextDocument::contentsChange, this,
                [this](int position, int removed, int added) {
                    // By the time of this signal the document already holds the new text, so the
                    // removed characters can only come from the copy kept in _text.
                    const QString now = document()->toRawText();
                    QTextEditChange change;
                    change.startCharacter = position;
                    // Both ends count from the same start: replacing 2 characters at position 5 by
                    // 3 gives an old end of 7 and a new end of 8.
                    change.oldEndCharacter = position + removed;
                    change.newEndCharacter = position + added;
                    change.removedText = _text.mid(position, removed);
                    change.addedText = now.mid(position, added);
                    // Only now may the copy be replaced, since removedText was cut from the old
                    // one above.
                    _text = now;
                    pacemeter->end(QStringLiteral("editor.edit"), QVariant::fromValue(change));
                });
    }

    PacemeterPtr pacemeter = std::make_shared<Pacemeter>();

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The base class makes the change, and with it the signal that calls end, inside its own
        // keyPressEvent, so begin has to come first.
        pacemeter->begin(QStringLiteral("editor.edit"),
                         QKeySequence(event->keyCombination()).toString(QKeySequence::NativeText));
        QPlainTextEdit::keyPressEvent(event);
    }

private:
    // The text as it was after the last change. It starts empty, like the new document.
    QString _text;
};

} // namespace

QWidget *createPerfHudsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(
        new QLabel(QStringLiteral("Type in the editor: the displays refresh every 40 ms while started. "
                                  "The decorate display has no tracer here."),
                   page));

    auto *editor = new TracedEditor(page);
    editor->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));
    auto *highlighter = new TimedHighlighter(editor->document());
    // Set after the editor has connected itself, so this change also brings its _text up to date
    // with the sample.
    editor->setPlainText(QStringLiteral("def greet(name):\n    return f\"Hello, {name}!\"\n"));
    layout->addWidget(editor, 1);

    // A child of the editor outside any layout, so it floats over the text, and mouse events pass
    // through it to the text below.
    auto *pane = new QWidget(editor);
    pane->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *hudLayout = new QVBoxLayout(pane);
    auto *editHud = new EditorPerfHUD(editor, editor->pacemeter);
    auto *highlightHud = new SyntaxHighlightPerfHUD(editor);
    auto *decorateHud = new DecoratePerfHUD(editor);
    highlightHud->setPacemeter(highlighter->pacemeter);
    const QList<EditorPerfHUD *> huds {editHud, highlightHud, decorateHud};
    for (EditorPerfHUD *hud : huds)
        hudLayout->addWidget(hud);

    const auto place = [editor, pane] {
        // The width is used below, so the pane takes its new size first. With the viewport's right
        // edge at 599 and a pane 200 wide, x becomes 389.
        pane->adjustSize();
        const QRect viewport = editor->viewport()->geometry();
        pane->move(viewport.right() - pane->width() - 10, viewport.top() + 10);
    };
    for (EditorPerfHUD *hud : huds) {
        // Connected before the first refresh, so that a size change caused by the first text
        // already places the pane.
        QObject::connect(hud, &EditorPerfHUD::sizeHintChanged, pane, place);
        // A first text now, so the pane has its size before the first tick.
        hud->refresh();
        hud->start();
    }

    auto *toggle = new QPushButton(QStringLiteral("Stop the displays"), page);
    QObject::connect(toggle, &QPushButton::clicked, page, [=] {
        // The displays are started and stopped together, so the first one speaks for all. The
        // value is read before the loop changes it, and the label then offers the opposite step.
        const bool running = editHud->isStarted();
        for (EditorPerfHUD *hud : huds)
            running ? hud->stop() : hud->start();
        toggle->setText(running ? QStringLiteral("Start the displays") : QStringLiteral("Stop the displays"));
    });
    layout->addWidget(toggle, 0, Qt::AlignLeft);

    // Follow the viewport: its geometry is up to date when it gets its own resize.
    struct Resizer : QObject
    {
        std::function<void()> place;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Resize)
                place();
            // The event is only watched: false lets the viewport handle its resize as usual.
            return false;
        }
    };
    auto *resizer = new Resizer;
    resizer->setParent(pane);
    resizer->place = place;
    editor->viewport()->installEventFilter(resizer);
    return page;
}
