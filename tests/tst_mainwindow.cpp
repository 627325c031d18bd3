#include "application.h"
#include "form1.h"
#include "scriptedjoystickservice.h"

#include <QtTest>

class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void smoke()
    {
        ScriptedJoystickService service;
        TForm1 form(service);
        form.Timer1Timer();
        QCOMPARE(form.Label2->text(), QStringLiteral("Status : OK, Name : [Test Stick]"));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    setUpApplication(app);
    TestMainWindow test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mainwindow.moc"
