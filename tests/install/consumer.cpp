/*
 * Uses the library from a separate program, as an application would: it opens the shipped fonts,
 * looks up a translation, folds and selects in a document, then highlights an editor's text. Every
 * step reports to one local lambda that prints the failure and counts it instead of stopping, so a
 * single run shows all the broken parts. The exit code is 1 if at least one check failed.
 */
#include "varnel/gui/letterform_setup.h"
#include "varnel/gui/lingua_setup.h"
#include "varnel/gui/penpoint.h"
#include "varnel/gui/textdocument.h"
#include "varnel/widgets/scrivane/glossmark.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>
#include <QTextLayout>

#include <cstdio>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    int failures = 0;
    const auto check = [&failures](bool ok, const char *what) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };

    const QStringList fonts = varnel::varnelFonts();
    check(!fonts.isEmpty(), "varnelFonts() lists the shipped fonts");
    for (const QString &path : fonts) {
        QFile file(path);
        // The path is the message, so a failure names the font file. The size test also rejects a
        // file that opens but is empty.
        check(file.open(QIODevice::ReadOnly) && file.size() > 0, qPrintable(path));
    }
    check(varnel::Q_FONT_FAMILIES_MONOSPACE.value(0) == QStringLiteral("JetBrains Mono"),
          "JetBrains Mono heads the monospace list");

    const auto translator = varnel::varnelTranslator(QLocale(QStringLiteral("zh_CN")));
    check(translator->translate("", "Undo") == QStringLiteral("撤销"), "the Chinese translation is found");

    varnel::QTextDocumentEx document;
    document.setPlainText(QStringLiteral("a\nb\nc"));
    // The region is attached to block 0 before foldRegion() is called for that same block. Block
    // 1, "b", is the one checked for being hidden.
    document.setBlockUserData(0, QStringLiteral("fold"), varnel::QFoldRegionPtr::create(3));
    document.foldRegion(0);
    check(!document.findBlockByNumber(1).isVisible(), "a folded region hides its blocks");
    varnel::QPenpoint cursor(&document);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    check(cursor.selectedText() == QStringLiteral("a\nb\nc"), "selected text has line feeds");

    // The README's host: an editor with its default extensions, highlighted.
    auto *editor = new varnel::QScrivane();
    editor->setPlainText(QStringLiteral("def f(x):\n    return x  # done\n"));
    editor->setScheme(varnel::Q_CODE_DARK);
    auto *highlighter = new varnel::PythonGlossmark(varnel::Q_CODE_DARK);
    highlighter->setParent(editor);
    highlighter->setDocument(editor->document());
    highlighter->rehighlight();
    check(editor->extension(QStringLiteral("line-numbers")) != nullptr,
          "the default extensions are installed");
    // As long as the first argument says, in milliseconds: the tests' wait.
    const int waitMs = app.arguments().value(1).toInt();
    QElapsedTimer waited;
    waited.start();
    // Without an argument waitMs is 0, so the body does not run and the check below judges the
    // formats that are there already.
    while (editor->document()->firstBlock().layout()->formats().isEmpty() && waited.elapsed() < waitMs)
        app.processEvents();
    check(!editor->document()->firstBlock().layout()->formats().isEmpty(),
          "the highlighter colours the text");
    // The highlighter is a child of the editor, so this frees both while the application object
    // still exists.
    delete editor;

    std::printf("%lld fonts, translation %s\n", static_cast<long long>(fonts.size()),
                translator->isEmpty() ? "missing" : "found");
    return failures == 0 ? 0 : 1;
}
