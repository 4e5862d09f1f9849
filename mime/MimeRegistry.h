// The process-wide tables of the MIME library: transfer codecs by encoding
// name, field coders by field name, body-part classes by main media type.
// Filled once when first used (before any worker runs) and only read after.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tallow::mime {

class CMimeCodeBase;
class CFieldCodeBase;
class CMimeBody;

class MimeRegistry {
  public:
    using CodecFactory = std::unique_ptr<CMimeCodeBase> (*)();
    using FieldCoderFactory = std::unique_ptr<CFieldCodeBase> (*)();
    using BodyPartFactory = std::unique_ptr<CMimeBody> (*)();

    static MimeRegistry& Instance();

    // Register(name, factory): every entry of that name (ignoring ASCII case)
    // is removed first; a non-null factory is then put in front of the list.
    void RegisterCodec(std::string_view name, CodecFactory factory);
    void RegisterFieldCoder(std::string_view name, FieldCoderFactory factory);
    void RegisterBodyPart(std::string_view mainType, BodyPartFactory factory);

    // An empty name means "7bit"; an unregistered name gives the identity codec.
    std::unique_ptr<CMimeCodeBase> CreateCodec(std::string_view name) const;
    // An unregistered name gives a plain CFieldCodeBase.
    std::unique_ptr<CFieldCodeBase> CreateFieldCoder(std::string_view name) const;
    // An empty main type means "text"; an unregistered one gives a CMimeBody.
    std::unique_ptr<CMimeBody> CreateBodyPart(std::string_view mainType) const;

    bool HasBodyPartTypes() const { return !m_bodyParts.empty(); }

    // Restores the start-up tables (for tests that register their own).
    void ResetToDefaults();

  private:
    MimeRegistry();

    template <typename Factory>
    struct Entry {
        std::string name;
        Factory factory;
    };
    template <typename Factory>
    static void Register(std::vector<Entry<Factory>>& list, std::string_view name, Factory factory);
    template <typename Factory>
    static Factory Lookup(const std::vector<Entry<Factory>>& list, std::string_view name);

    std::vector<Entry<CodecFactory>> m_codecs;
    std::vector<Entry<FieldCoderFactory>> m_fieldCoders;
    std::vector<Entry<BodyPartFactory>> m_bodyParts;
};

}  // namespace tallow::mime
