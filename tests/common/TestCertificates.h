#pragma once
// A certificate authority made for one test with the openssl command, and a server certificate it
// signed for the loopback names (localhost, 127.0.0.1 and ::1), each with its key, in a temporary
// folder of their own. Probes trust it only when the test hands CaFile() to
// InternetClient::SetTestCaFile(); two instances are two unrelated authorities.
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

class TestCertificates {
public:
    // Makes the authority (named commonName) and the server certificate. False when openssl
    // failed (see Error()).
    bool Make(const QString& commonName = QStringLiteral("Tarnwick test CA"));

    QString CaFile() const { return File(QStringLiteral("ca.pem")); }
    QString CertFile() const { return File(QStringLiteral("server.pem")); }
    QString KeyFile() const { return File(QStringLiteral("server.key")); }
    QString Error() const { return m_error; }

private:
    QString File(const QString& name) const { return m_dir.filePath(name); }
    bool Run(const QStringList& arguments);

    QTemporaryDir m_dir;
    QString m_error;
};

} // namespace testsupport
