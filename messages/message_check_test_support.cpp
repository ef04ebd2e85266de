/*
 * Expands the message catalogue into a list of entries that let a test create, fill and dump each
 * class without naming its type. For a class T, AddClass takes the addresses of the static
 * functions of NBClassChecks<T>, and AddErased, which is no template, stores them with the id,
 * direction and type. NBBuiltClasses and NBSendOnlyClasses include the same catalogue under
 * different macro definitions, so the definitions in front of each include decide which rows enter
 * the list.
 */
#include "messages/message_check_test_support.h"

#include "common/archive_dump.h"
#include "common/archive_test_support.h"
#include "messages/message_headers.inc"
#include "messages/message_registry.h"
#include "messages/message_samples_test_support.h"

namespace nb_catalogue_test {

// Declared but never defined: it serves only as a type to compare with, for the side of a row that
// has no class.
struct NBNone;

// Plain functions per class, erased by one non-template helper: a lambda
// each would make four std::functions per class to compile.
template <class T>
struct NBClassChecks {
    static std::string Signature() {
        T object;
        return NBMessageSignature(object);
    }
    static std::string Defaults() {
        T object;
        return NBDumpMembers(object, true);
    }
    // The cast gives null for a message of another class, which is reported as text so that a
    // failure report can still be printed.
    static std::string Dump(CNBRequest& message) {
        T* object = dynamic_cast<T*>(&message);
        return object ? NBDumpMembers(*object) : std::string("another class");
    }
    static std::unique_ptr<CNBReqBuffer> Populated(int16_t id, bool response, int variant,
                                                   bool absent) {
        T object;
        CNBArchivePopulator fill(variant, absent);
        object.Members(fill);
        object.SetSequence(1000 + variant);
        // The response bit is added to the flags already there, so flags the object set itself
        // survive.
        object.SetFlags(object.GetFlags() | (response ? kMsgFlagResponse : 0));
        std::unique_ptr<CNBReqBuffer> buffer;
        object.GetReqBuffer(&buffer);
        // A class shared by several ids is sent under each of them.
        buffer->SetHeaderType(id);
        return buffer;
    }
};

struct NBErasedChecks {
    std::string (*signature)();
    std::string (*defaults)();
    std::string (*dump)(CNBRequest&);
    std::unique_ptr<CNBReqBuffer> (*populated)(int16_t, bool, int, bool);
};

void AddErased(std::vector<NBCatalogueClass>& out, int16_t id, bool response, const char* name,
               const std::type_info& type, const NBErasedChecks& checks) {
    NBCatalogueClass c;
    c.id = id;
    c.response = response;
    c.name = name;
    c.type = &type;
    c.signature = checks.signature;
    c.defaults = checks.defaults;
    c.dump = checks.dump;
    // Captures copies, not checks itself: that is a reference to a temporary of AddClass, gone
    // when the stored function runs.
    c.populated = [populated = checks.populated, id, response](int variant, bool absent) {
        return populated(id, response, variant, absent);
    };
    out.push_back(std::move(c));
}

template <class T>
void AddClass(std::vector<NBCatalogueClass>& out, int16_t id, bool response, const char* name) {
    // For NBNone the body is discarded at compile time, so NBClassChecks is never instantiated
    // with a type that cannot be created.
    if constexpr (!std::is_same_v<T, NBNone>) {
        using Checks = NBClassChecks<T>;
        AddErased(out, id, response, name, typeid(T),
                  {&Checks::Signature, &Checks::Defaults, &Checks::Dump, &Checks::Populated});
    }
}

}  // namespace nb_catalogue_test

std::vector<NBCatalogueClass> NBBuiltClasses() {
    using nb_catalogue_test::NBNone;
    std::vector<NBCatalogueClass> out;
#define NB_MESSAGE(id, request, response, client, addin, admin)     \
    nb_catalogue_test::AddClass<request>(out, id, false, #request); \
    nb_catalogue_test::AddClass<response>(out, id, true, #response);
// Pending rows must expand to nothing, as their classes are still to be built and could not be
// template arguments.
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response)
#include "messages/message_catalogue.inc"
    return out;
}

std::vector<NBCatalogueClass> NBSendOnlyClasses() {
    std::vector<NBCatalogueClass> out;
#define NB_MESSAGE(id, request, response, client, addin, admin)
#define NB_MESSAGE_PENDING(id, request, response, client, addin, admin)
#define NB_SEND_ONLY(id, response) nb_catalogue_test::AddClass<response>(out, id, true, #response);
#include "messages/message_catalogue.inc"
    return out;
}
