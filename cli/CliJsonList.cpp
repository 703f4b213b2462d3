#include "cli/CliJsonList.h"

#include "cli/CliOutput.h"

#include <QJsonDocument>

#include <cstdio>

namespace cli {

namespace {

// `"name": value` as a line of the document, the value in the compact form.
QByteArray Member(const QString& name, const QJsonValue& value) {
    // A one-member object gives the member's own compact text between its braces.
    const QByteArray object = QJsonDocument(QJsonObject{{name, value}}).toJson(QJsonDocument::Compact);
    QByteArray member = object.mid(1, object.size() - 2);
    member.insert(member.indexOf("\":") + 2, ' ');
    return member;
}

} // namespace

CliJsonList::CliJsonList(const char* name, const QJsonObject& fields) {
    QByteArray head = "{\n  " + Member(QStringLiteral("version"), kJsonVersion) + ",\n";
    for (auto it = fields.begin(); it != fields.end(); ++it)
        head += "  " + Member(it.key(), it.value()) + ",\n";
    head += "  \"" + QByteArray(name) + "\": [";
    CliOutput::OutBytes(head);
}

CliJsonList::~CliJsonList() {
    End();
}

void CliJsonList::Add(const QJsonObject& item) {
    QByteArray line = m_first ? "\n    " : ",\n    ";
    line += QJsonDocument(item).toJson(QJsonDocument::Compact);
    CliOutput::OutBytes(line);
    m_first = false;
}

void CliJsonList::End() {
    if (m_ended)
        return;
    m_ended = true;
    CliOutput::OutBytes(m_first ? "]\n}\n" : "\n  ]\n}\n");
    std::fflush(stdout);
}

} // namespace cli
