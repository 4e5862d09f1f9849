/*
 * Keeps three lists of name and factory-pointer pairs and builds codecs, field coders and body
 * parts from them, falling back to base types for unknown names. The singleton's constructor fills
 * the defaults. Register removes every entry of the same name and puts the new one first, and
 * Lookup returns the first case-insensitive match, so the latest registration wins. No body-part
 * types are registered by default, so CreateBodyPart gives a CMimeBody until one is added.
 */
#include "mime/MimeRegistry.h"

#include "mime/FieldCode.h"
#include "mime/MimeBody.h"
#include "mime/MimeCharClass.h"
#include "mime/MimeCodeBase64.h"
#include "mime/MimeCodeQP.h"

namespace tallow::mime {
namespace {

// One instance per concrete type, so its address fits the plain function-pointer factory types.
template <typename T, typename Base>
std::unique_ptr<Base> Make() {
    return std::make_unique<T>();
}

std::unique_ptr<CMimeCodeBase> MakeQP() { return std::make_unique<CMimeCodeQP>(false); }
std::unique_ptr<CMimeCodeBase> MakeBase64() { return std::make_unique<CMimeCodeBase64>(true); }

}  // namespace

MimeRegistry& MimeRegistry::Instance() {
    // A function-local static: built on the first call, with thread-safe initialisation under
    // C++11.
    static MimeRegistry registry;
    return registry;
}

MimeRegistry::MimeRegistry() { ResetToDefaults(); }

void MimeRegistry::ResetToDefaults() {
    // Clearing first also drops body-part types, which the defaults never add back.
    m_codecs.clear();
    m_fieldCoders.clear();
    m_bodyParts.clear();
    RegisterCodec("quoted-printable", &MakeQP);
    RegisterCodec("base64", &MakeBase64);
    for (const char* name : {"Subject", "Comments", "Content-Description"})
        RegisterFieldCoder(name, &Make<CFieldCodeText, CFieldCodeBase>);
    for (const char* name :
         {"From", "To", "Resent-To", "Cc", "Resent-Cc", "Bcc", "Resent-Bcc", "Reply-To", "Resent-Reply-To"})
        RegisterFieldCoder(name, &Make<CFieldCodeAddress, CFieldCodeBase>);
    for (const char* name : {"Content-Type", "Content-Disposition"})
        RegisterFieldCoder(name, &Make<CFieldCodeParameter, CFieldCodeBase>);
}

template <typename Factory>
void MimeRegistry::Register(std::vector<Entry<Factory>>& list, std::string_view name, Factory factory) {
    // Registering "BASE64" removes the "base64" entry; a null factory therefore only unregisters.
    std::erase_if(list, [&](const Entry<Factory>& e) { return EqualsIgnoreAsciiCase(e.name, name); });
    if (factory) list.insert(list.begin(), Entry<Factory>{std::string(name), factory});
}

template <typename Factory>
Factory MimeRegistry::Lookup(const std::vector<Entry<Factory>>& list, std::string_view name) {
    for (const auto& e : list) {
        if (EqualsIgnoreAsciiCase(e.name, name)) return e.factory;
    }
    return nullptr;
}

void MimeRegistry::RegisterCodec(std::string_view name, CodecFactory factory) { Register(m_codecs, name, factory); }
void MimeRegistry::RegisterFieldCoder(std::string_view name, FieldCoderFactory factory) {
    Register(m_fieldCoders, name, factory);
}
void MimeRegistry::RegisterBodyPart(std::string_view mainType, BodyPartFactory factory) {
    Register(m_bodyParts, mainType, factory);
}

std::unique_ptr<CMimeCodeBase> MimeRegistry::CreateCodec(std::string_view name) const {
    // "7bit" has no default entry, so an empty encoding gets the identity base codec unless one is
    // registered.
    if (name.empty()) name = "7bit";
    if (CodecFactory f = Lookup(m_codecs, name)) return f();
    return std::make_unique<CMimeCodeBase>();
}

std::unique_ptr<CFieldCodeBase> MimeRegistry::CreateFieldCoder(std::string_view name) const {
    if (FieldCoderFactory f = Lookup(m_fieldCoders, name)) return f();
    return std::make_unique<CFieldCodeBase>();
}

std::unique_ptr<CMimeBody> MimeRegistry::CreateBodyPart(std::string_view mainType) const {
    if (mainType.empty()) mainType = "text";
    if (BodyPartFactory f = Lookup(m_bodyParts, mainType)) return f();
    return std::make_unique<CMimeBody>();
}

}  // namespace tallow::mime
