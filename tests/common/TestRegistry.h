#pragma once
// Lets one test executable per area hold several Qt Test classes.
// In a test file:   class TestFoo : public QObject { Q_OBJECT ... };  TARNWICK_TEST(TestFoo)
#include <QObject>
#include <functional>
#include <memory>

namespace testsupport {

using TestFactory = std::function<std::unique_ptr<QObject>()>;

int registerTest(const char* name, TestFactory factory);

} // namespace testsupport

#define TARNWICK_TEST(Class)                                                                                 \
    namespace {                                                                                              \
    [[maybe_unused]] const int registered_##Class =                                                          \
        ::testsupport::registerTest(#Class, [] { return std::unique_ptr<QObject>(new Class); });             \
    }
