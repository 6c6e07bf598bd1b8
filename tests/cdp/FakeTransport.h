#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "browser/cdp/CdpTransport.h"

namespace gobbleroo::test {

// Writes down what the adapter sends.
class FakeTransport : public CdpTransport {
 public:
  void Send(const QByteArray& message) override {
    sent.push_back(QJsonDocument::fromJson(message).object());
  }
  bool IsOpen() const override { return true; }

  // "method requestId/targetId" of each command sent since the last call, with the session it went
  // to when withSession is set.
  std::vector<std::string> Take(bool withSession = false) {
    std::vector<std::string> out;
    for (const QJsonObject& m : sent) {
      const QJsonObject p = m.value("params").toObject();
      std::string text = m.value("method").toString().toStdString();
      for (const char* key : {"requestId", "targetId", "errorReason"}) {
        if (p.contains(key)) text += " " + p.value(key).toString().toStdString();
      }
      if (withSession && m.contains("sessionId")) {
        text += " @" + m.value("sessionId").toString().toStdString();
      }
      out.push_back(text);
    }
    sent.clear();
    return out;
  }
  std::vector<QJsonObject> sent;
};

}  // namespace gobbleroo::test
