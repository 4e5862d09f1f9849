// Field coders: the codec each header field's value passes through when a
// header is loaded. Every coder decodes the same way (encoded words); the
// subclasses differ only in how they would split a value when encoding.
#pragma once

#include <string>

#include "mime/MimeCodeBase.h"

namespace tallow::mime {

class CFieldCodeBase : public CMimeCodeBase {
  public:
    int64_t Decode(char* out, int64_t capacity) override;

    virtual bool IsDelimiter(char) const { return false; }
    virtual int InitialQuoteState() const { return 0; }

    const std::string& Charset() const { return m_strCharset; }

  protected:
    std::string m_strCharset;
};

class CFieldCodeText : public CFieldCodeBase {
  public:
    int InitialQuoteState() const override { return 255; }
};

class CFieldCodeAddress : public CFieldCodeBase {
  public:
    bool IsDelimiter(char c) const override { return c == ',' || c == ':'; }
};

class CFieldCodeParameter : public CFieldCodeBase {
  public:
    bool IsDelimiter(char c) const override { return c == ';'; }
};

}  // namespace tallow::mime
