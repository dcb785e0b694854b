/*
 * Shows folding in a document that a stock QPlainTextEdit displays. The button asks the document
 * to fold or unfold, and the document's foldPerformed signal then updates the caption, the status
 * text and the view. Both handlers read the same region record that is attached to block 0.
 */
#include "pages.h"

#include "varnel/gui/textdocument.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace varnel;

QWidget *createTextDocumentPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    auto *document = new QTextDocumentEx(page);
    document->setPlainText(QStringLiteral("def greet(name):\n"
                                          "    message = f\"Hello, {name}!\"\n"
                                          "    print(message)\n"
                                          "    return message\n"
                                          "\n"
                                          "greet(\"gallery\")\n"));
    // The function body (blocks 0 to 3) is one foldable region.
    auto region = QFoldRegionPtr::create(4);
    // The record sits on the region's first block, the number that foldRegion() and unfoldRegion()
    // are given below.
    document->setBlockUserData(0, QStringLiteral("fold"), region);

    auto *editor = new QPlainTextEdit(page);
    editor->setDocument(document);
    editor->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 11));

    auto *status = new QLabel(page);
    auto *button = new QPushButton(QStringLiteral("Fold lines 1-4"), page);
    // The caption isn't changed here but in the foldPerformed handler, so it also follows a fold
    // started elsewhere.
    QObject::connect(button, &QPushButton::clicked, document, [document, region] {
        if (region->folded)
            document->unfoldRegion(0);
        else
            document->foldRegion(0);
    });
    QObject::connect(document, &QTextDocumentEx::foldPerformed, page,
                     [button, status, region, editor](const QTextFoldOp &op) {
                         button->setText(region->folded ? QStringLiteral("Unfold lines 1-4")
                                                        : QStringLiteral("Fold lines 1-4"));
                         status->setText(QStringLiteral("foldPerformed: %1 at block %2")
                                             .arg(op.op == QTextFoldOp::Type::Fold ? "Fold" : "Unfold")
                                             .arg(op.blockNumber));
                         editor->viewport()->update();
                     });

    auto *bar = new QHBoxLayout;
    bar->addWidget(button);
    bar->addWidget(status, 1);
    layout->addLayout(bar);
    layout->addWidget(editor, 1);
    return page;
}
