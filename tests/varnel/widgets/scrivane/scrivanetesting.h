// Helpers shared by the code editor's tests.
#pragma once

#include "testlimits.h"
#include "varnel/widgets/scrivane/scrivane.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QObject>
#include <QStringList>
#include <QTest>

#include <algorithm>
#include <memory>

namespace scrivanetesting {

/// An editor without extensions holding text, its undo history empty.
inline std::unique_ptr<varnel::QScrivane> editorWith(const QString &text)
{
    auto editor = std::make_unique<varnel::QScrivane>(nullptr, varnel::PLAIN_TEXT_FEATURES,
                                                      QList<varnel::QCodeExtensionProvider> {});
    editor->setPlainText(text);
    return editor;
}

/// An announcement in one line: start, old end and new end, then the removed and the
/// added text.
inline QString describe(const varnel::QTextEditChange &c)
{
    return QStringLiteral("%1-%2-%3 '%4'>'%5'")
        .arg(c.startCharacter)
        .arg(c.oldEndCharacter)
        .arg(c.newEndCharacter)
        .arg(c.removedText, c.addedText);
}

/// Follows every announcement of a document on a copy of its text, and notes each
/// one that does not fit the text as it was (removed text, points) or after.
class Shadow : public QObject
{
public:
    explicit Shadow(varnel::QTextDocumentEx *document)
        : document(document)
        , text(document->rawPlainText())
    {
        connect(document, &varnel::QTextDocumentEx::textEditChanged, this, &Shadow::follow);
    }

    // Whether the copy is the document's text and every announcement fitted.
    bool inStep() const { return errors.isEmpty() && text == document->rawPlainText(); }
    QByteArray report() const { return (errors.join(u'\n') + u'\n' + text).toUtf8(); }

    varnel::QTextDocumentEx *document;
    QString text;
    int count = 0;
    QStringList errors;

private:
    static varnel::QTextPoint pointIn(const QString &text, int position)
    {
        const QString head = text.left(position);
        return {int(head.count(u'\n')), int(position - (head.lastIndexOf(u'\n') + 1))};
    }

    void follow(const varnel::QTextEditChange &change)
    {
        ++count;
        const int start = change.startCharacter;
        if (text.mid(start, change.oldEndCharacter - start) != change.removedText)
            errors << QStringLiteral("removed text %1 is not the text there").arg(change.removedText);
        if (pointIn(text, start) != change.startPoint
            || pointIn(text, change.oldEndCharacter) != change.oldEndPoint)
            errors << QStringLiteral("start or old end point of the change at %1").arg(start);
        text.replace(start, change.oldEndCharacter - start, change.addedText);
        if (change.newEndCharacter != start + change.addedText.size()
            || pointIn(text, change.newEndCharacter) != change.newEndPoint)
            errors << QStringLiteral("new end of the change at %1").arg(start);
    }
};

/// Blocks hidden that no folded region covers, and blocks shown that one does.
inline QList<int> foldMismatches(const varnel::QTextDocumentEx *document)
{
    QList<int> wrong;
    int coveredUntil = 0;
    int n = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next(), ++n) {
        if (block.isVisible() == (n < coveredUntil))
            wrong << n;
        if (const varnel::QFoldRegion *region = document->foldRegionAt(block); region && region->folded)
            coveredUntil = std::max(coveredUntil, n + region->blockCount);
    }
    return wrong;
}

/// Plain-text rules with Python's line comment and indenting after a block opener.
inline varnel::QLanguageFeaturesPtr pythonFeatures()
{
    auto python = std::make_shared<varnel::QLanguageFeatures>(*varnel::PLAIN_TEXT_FEATURES);
    python->comments.lineComment = QStringLiteral("#");
    python->onEnterRules = {{QRegularExpression(QStringLiteral("^\\s*(def|class|if|for|while)\\b.*:\\s*$")),
                             {QStringLiteral("indent")}}};
    return python;
}

/// An editor with the default extensions, shown and focused, its undo history empty.
inline std::unique_ptr<varnel::QScrivane> shownEditor(const QString &text = QString())
{
    auto editor = std::make_unique<varnel::QScrivane>(nullptr, pythonFeatures());
    editor->setPlainText(text);
    editor->resize(600, 400);
    editor->show();
    editor->activateWindow();
    editor->setFocus();
    if (!QTest::qWaitForWindowExposed(editor.get(), testlimits::waitMs))
        qWarning("the editor was not exposed");
    return editor;
}

/// A key as the window system delivers it: the shortcut check first, then the press.
inline void pressKey(QWidget *receiver, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = QString())
{
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
    QCoreApplication::sendEvent(receiver, &override);
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QCoreApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QCoreApplication::sendEvent(receiver, &release);
}

} // namespace scrivanetesting
