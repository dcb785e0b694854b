#pragma once

#include "varnel/global.h"

#include <QString>

#include <variant>

namespace varnel {

/// The kinds of decoration the library itself sets.
enum class QTextDecoratorType {
    /// The matches of the find panel's search.
    SearchResult,
};

/// A decoration type: one of the library's kinds or a host's own name.
using QDecorationType = std::variant<QTextDecoratorType, QString>;

} // namespace varnel
