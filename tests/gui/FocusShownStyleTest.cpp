#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>

#include "ui/main/FocusShownStyle.h"

namespace gobbleroo::test {

class FocusShownStyleTest : public QObject {
  Q_OBJECT

 private slots:
  // The user must see where keys go, however the focus got there: by a click or by the program
  // (a window closing hands it on), not only by a key.
  void theFocusIsDrawnHoweverItCame() {
    FocusShownStyle style;
    QWidget window;
    window.resize(220, 100);
    auto* elsewhere = new QPushButton(QStringLiteral("Elsewhere"), &window);
    elsewhere->setGeometry(4, 66, 120, 26);
    auto* box = new QCheckBox(QStringLiteral("Show Tips At Startup"), &window);
    box->setGeometry(4, 4, 200, 22);
    auto* combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Block All Pop-Ups"), QStringLiteral("Allow All Pop-Ups")});
    combo->setGeometry(4, 32, 200, 24);
    for (QWidget* w : {static_cast<QWidget*>(elsewhere), static_cast<QWidget*>(box),
                       static_cast<QWidget*>(combo)}) {
      w->setStyle(&style);
    }
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    for (QWidget* w : {static_cast<QWidget*>(box), static_cast<QWidget*>(combo)}) {
      for (const Qt::FocusReason reason : {Qt::MouseFocusReason, Qt::OtherFocusReason}) {
        elsewhere->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(elsewhere->hasFocus());
        const QImage without = w->grab().toImage();
        w->setFocus(reason);
        QTRY_VERIFY(w->hasFocus());
        QVERIFY2(w->grab().toImage() != without, qPrintable(w->metaObject()->className()));
      }
    }
  }
};

}  // namespace gobbleroo::test

QTEST_MAIN(gobbleroo::test::FocusShownStyleTest)
#include "FocusShownStyleTest.moc"
