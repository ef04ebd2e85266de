// The export file byte for byte against a hand-written fixture, and the
// scrambled passwords read back with this installation's key.

#include "accountserver/app/xml/kh_xml_output_file.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/crypto/scramble.h"
#include "common/files/nb_file.h"
#include "model/users/hv_user.h"
#include "tests/support/temp_folder.h"

namespace kh_xml_output_file_test {

// Users first, then customers, whatever the list order.
const char kExpected[] =
    "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
    "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n"
    "<KeyholmData>\r\n"
    "\r\n<user>"
    "\r\n\t<full-name><last-name>Lee &amp; Co</last-name>"
    "<first-name>Ren&#233;e</first-name></full-name>"
    "\r\n\t<login-name>rlee</login-name>"
    "\r\n\t<password encrypted=\"no\">p&lt;w</password>"
    "\r\n\t<active value=\"yes\"/>\r\n"
    "\r\n\t<notes>Line one</notes>"
    "\r\n\t<company-name>Nimbra</company-name>"
    "\r\n\t<company-address>1 Quay</company-address>"
    "\r\n\t<primary-telephone-number type=\"home\">555-1</primary-telephone-number>"
    "\r\n\t<secondary-telephone-number type=\"work\">555-2</secondary-telephone-number>"
    "\r\n\t<email-address type=\"internet\">r@nimbra.test</email-address></user>"
    "\r\n<customer>"
    "\r\n\t<full-name><last-name>Buyer</last-name><first-name>Bo</first-name></full-name>"
    "\r\n\t<password encrypted=\"no\"></password>"
    "\r\n\t<active value=\"no\"/>\r\n</customer>"
    "</KeyholmData>";

std::unique_ptr<CHVUser> Customer() {
    auto user = std::make_unique<CHVUser>();
    user->SetLastName("Buyer");
    user->SetFirstName("Bo");
    user->SetCustomer(true);
    user->SetEnabled(false);
    return user;
}

std::unique_ptr<CHVUser> User() {
    auto user = std::make_unique<CHVUser>();
    user->SetLastName("Lee & Co");
    user->SetFirstName(
        "Ren\xe9"
        "e");
    user->SetLoginName("rlee");
    user->SetPassword("p<w");
    user->SetEnabled(true);
    user->SetNotes("Line one");
    user->SetCompany("Nimbra");
    user->SetAddress("1 Quay");
    for (const auto& [type, number] : {std::pair{3, "555-1"}, {9, "555-2"}, {5, "555-3"}}) {
        auto phone = std::make_unique<CPhoneNumber>();
        phone->SetType(type);
        phone->SetText(number);
        user->GetPhones().AddItem(phone.release());
    }
    auto email = std::make_unique<CEmail>();
    email->SetType(7);
    email->SetText("r@nimbra.test");
    user->GetEmails().AddItem(email.release());
    return user;
}

std::string Export(const CHVUserList& users, bool encode, uint32_t& written) {
    NBTempFolder folder;
    const std::string path = folder.Path("export.xml");
    CNBFile file;
    EXPECT_TRUE(file.OpenPath(path.c_str(), kNBOpenEmpty));
    CKHXMLOutputFile out(file, users, encode);
    EXPECT_TRUE(out.WriteHeader());
    written = out.WriteAllUsers();
    EXPECT_TRUE(out.WriteFooter());
    file.Close();
    return ReadWholeFile(path);
}

}  // namespace kh_xml_output_file_test

using namespace kh_xml_output_file_test;

TEST(KHXMLOutputFileTest, WritesTheFileLayoutByteForByte) {
    CHVUserList users;
    users.AddItem(Customer().release());
    users.AddItem(User().release());
    uint32_t written = 0;
    EXPECT_EQ(Export(users, false, written), kExpected);
    EXPECT_EQ(written, 2u);

    CHVUserList none;
    EXPECT_EQ(Export(none, false, written),
              "<?xml version=\"1.0\" encoding=\"iso-8859-1\" standalone=\"no\"?>\r\n"
              "<!DOCTYPE KeyholmData SYSTEM \"KeyholmData.dtd\">\r\n<KeyholmData>\r\n"
              "</KeyholmData>");
    EXPECT_EQ(written, 0u);
}

TEST(KHXMLOutputFileTest, EncryptedPasswordsReadBackWithThisInstallationsKey) {
    CHVUserList users;
    users.AddItem(User().release());
    uint32_t written = 0;
    const std::string text = Export(users, true, written);
    const std::string open = "<password encrypted=\"yes\">";
    const size_t start = text.find(open);
    ASSERT_NE(start, std::string::npos);
    const size_t end = text.find("</password>", start);
    ASSERT_NE(end, std::string::npos);
    const std::string scrambled = text.substr(start + open.size(), end - start - open.size());
    EXPECT_GE(scrambled.size(), 32u);
    EXPECT_EQ(scrambled.find("p<w"), std::string::npos);
    CNBString back;
    ASSERT_TRUE(UnscrambleText(scrambled.c_str(), back, 16));
    EXPECT_STREQ(back.GetText(), "p<w");
}
