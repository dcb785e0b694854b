/*
 * Carries a QString message through std::runtime_error as UTF-8 and decodes it again on request.
 */
#include "varnel/errors.h"

namespace varnel {

Error::Error(const QString &message)
    : std::runtime_error(message.toStdString())
{ }

Error::~Error() = default;

QString Error::message() const
{
    // what() is a null-terminated string, so the text ends at an embedded null.
    return QString::fromStdString(what());
}

TypeError::~TypeError() = default;
ValueError::~ValueError() = default;
KeyError::~KeyError() = default;
IndexError::~IndexError() = default;
RuntimeError::~RuntimeError() = default;
PermissionError::~PermissionError() = default;
NotImplementedError::~NotImplementedError() = default;
AssertionError::~AssertionError() = default;

} // namespace varnel
