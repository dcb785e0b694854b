// Qt Test's limit for one test function (all its rows), unless the environment
// sets one: set before main(), so that it holds however the test is run.
#include <QByteArray>
#include <QtGlobal>

namespace {

[[maybe_unused]] const bool functionLimitSet = [] {
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT"))
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(VARNEL_TEST_FUNCTION_MS));
    return true;
}();

} // namespace
