// With TARNWICK_TEST_SHARED_CURL set, every transfer the test thread makes runs on a libcurl multi
// handle shared with other transfers (CurlMultiEngine): the worker tests then check that the shared
// engine decides nothing of its own.
#include "util/CurlMultiEngine.h"

#include <QtGlobal>

namespace {

struct SharedCurlOption {
    SharedCurlOption() {
        if (qEnvironmentVariableIsSet("TARNWICK_TEST_SHARED_CURL"))
            CurlMultiEngine::UseOnThisThread(&engine, 0);
    }
    ~SharedCurlOption() { CurlMultiEngine::UseOnThisThread(nullptr, 0); }
    CurlMultiEngine engine;
};

// Made before main() on the thread every test function runs on.
const SharedCurlOption g_option;

} // namespace
