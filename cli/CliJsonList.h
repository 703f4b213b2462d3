#pragma once
// A JSON document of the command line, written to standard output as it is made:
//     {
//       "version": 1,
//       "<name>": [
//         {...},
//         {...}
//       ]
//     }
// with one object a line, so that a list of any length is never held whole as JSON.
#include <QJsonObject>

namespace cli {

class CliJsonList {
public:
    // Writes the head; `fields` go before the list (after "version").
    explicit CliJsonList(const char* name, const QJsonObject& fields = {});
    ~CliJsonList();
    CliJsonList(const CliJsonList&) = delete;
    CliJsonList& operator=(const CliJsonList&) = delete;

    void Add(const QJsonObject& item);
    // Writes the tail (the destructor does, when not called before).
    void End();

private:
    bool m_first = true;
    bool m_ended = false;
};

} // namespace cli
