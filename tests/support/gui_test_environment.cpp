// The desktop programs' tests run in one QApplication, on the offscreen
// platform unless the caller chose one, with the numeric locale kept "C" as
// the programs keep it, and a fixed font so that pixel rules hold. Linked as
// an object library: its global environment registers by being linked.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>

#include "common/codepage.h"

namespace nb_gui_test_environment {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        m_pApp = new QApplication(m_nArgc, m_argv);
        KeepNumericLocaleC();
        QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    }
    void TearDown() override {
        delete m_pApp;
        m_pApp = nullptr;
    }

private:
    int m_nArgc = 1;
    char m_name[16] = "gui-tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_pApp = nullptr;
};

const ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace nb_gui_test_environment
