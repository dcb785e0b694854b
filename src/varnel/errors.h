#pragma once

#include "varnel/global.h"

#include <QString>

#include <stdexcept>

namespace varnel {

/// Base of every exception the library throws at the point of misuse.
class VARNEL_EXPORT Error : public std::runtime_error
{
public:
    explicit Error(const QString &message = {});
    ~Error() override;

    /// The message as given, empty where the failure carries none.
    QString message() const;
};

#define VARNEL_DECLARE_ERROR(Name)                                                                           \
    class VARNEL_EXPORT Name : public Error                                                                  \
    {                                                                                                        \
    public:                                                                                                  \
        using Error::Error;                                                                                  \
        ~Name() override;                                                                                    \
    };

VARNEL_DECLARE_ERROR(TypeError)
VARNEL_DECLARE_ERROR(ValueError)
VARNEL_DECLARE_ERROR(KeyError)
VARNEL_DECLARE_ERROR(IndexError)
VARNEL_DECLARE_ERROR(RuntimeError)
VARNEL_DECLARE_ERROR(PermissionError)
VARNEL_DECLARE_ERROR(NotImplementedError)
VARNEL_DECLARE_ERROR(AssertionError)

#undef VARNEL_DECLARE_ERROR

} // namespace varnel

/// Misuse check with a fixed message, throwing AssertionError. Compiled out of the
/// library when it is configured with VARNEL_ASSERTIONS=OFF.
#if defined(VARNEL_ASSERTIONS)
#define VARNEL_ASSERT(condition, message)                                                                    \
    do {                                                                                                     \
        if (!(condition))                                                                                    \
            throw ::varnel::AssertionError(message);                                                         \
    } while (false)
#else
#define VARNEL_ASSERT(condition, message)                                                                    \
    do {                                                                                                     \
    } while (false)
#endif
