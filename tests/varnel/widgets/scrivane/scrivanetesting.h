// Helpers shared by the code editor's tests.
#pragma once

#include "varnel/widgets/scrivane/scrivane.h"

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

} // namespace scrivanetesting
