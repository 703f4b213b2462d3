#include "util/InternetClient.h"

// Placeholder until the libcurl transfer lands.
bool InternetClient::GlobalInit() {
    return true;
}

InternetClient::InternetClient(const QString& agent) : m_agent(agent) {}

InternetResult InternetClient::HttpGet(const QString&, const QString&, const QString&,
                                       const BodySink&) const {
    return {};
}

InternetResult InternetClient::FtpLogin(const QString&, quint16, const QString&, const QString&) const {
    return {};
}
