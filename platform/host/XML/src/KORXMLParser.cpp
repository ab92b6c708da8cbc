// DOM parsing through libxml2, converted into our own tree so that no libxml2 type leaves this file.
// External entities and the network are never loaded: input comes from users' files.
#include "KORXMLParser.h"

#include "KORXMLLibxml.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <functional>
#include <memory>
#include <utility>

namespace {

std::string Text(const xmlChar* text) { return text ? std::string(reinterpret_cast<const char*>(text)) : std::string(); }

std::string QualifiedName(const xmlChar* prefixText, const xmlChar* name) {
  std::string prefix = Text(prefixText);
  return prefix.empty() ? Text(name) : prefix + ":" + Text(name);
}

bool IsBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// Entities declared inside the document are expanded from their parsed content, to a bounded depth.
constexpr int kMaxEntityDepth = 16;

void ConvertChildren(xmlNodePtr first, KORXMLNode& parent, const KORXMLParseOptions& options, int entityDepth);

void ConvertNode(xmlNodePtr node, KORXMLNode& parent, const KORXMLParseOptions& options, int entityDepth) {
  switch (node->type) {
    case XML_ELEMENT_NODE: {
      KORXMLNode& element = parent.AppendElement(QualifiedName(node->ns ? node->ns->prefix : nullptr, node->name));
      for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        element.SetAttribute(ns->prefix ? "xmlns:" + Text(ns->prefix) : std::string("xmlns"), Text(ns->href));
      for (xmlAttrPtr attribute = node->properties; attribute; attribute = attribute->next) {
        std::unique_ptr<xmlChar, KORXMLLibxml::Free> value(xmlNodeListGetString(node->doc, attribute->children, 1));
        element.SetAttribute(QualifiedName(attribute->ns ? attribute->ns->prefix : nullptr, attribute->name),
                             Text(value.get()));
      }
      ConvertChildren(node->children, element, options, entityDepth);
      break;
    }
    case XML_TEXT_NODE: {
      std::string text = Text(node->content);
      if (options.keepBlankText || !IsBlank(text)) {
        // libxml2 may split a run of text; one text node per run reads better.
        if (parent.ChildCount() > 0 && parent.Child(parent.ChildCount() - 1).Kind() == KORXMLNodeKind::Text) {
          KORXMLNode& last = parent.Child(parent.ChildCount() - 1);
          last.SetValue(last.Value() + text);
        } else {
          parent.AppendText(std::move(text));
        }
      }
      break;
    }
    case XML_CDATA_SECTION_NODE:
      parent.AppendChild(KORXMLNode::CData(Text(node->content)));
      break;
    case XML_COMMENT_NODE:
      if (options.keepComments) parent.AppendChild(KORXMLNode::Comment(Text(node->content)));
      break;
    case XML_PI_NODE:
      if (options.keepComments) parent.AppendChild(KORXMLNode::ProcessingInstruction(Text(node->name), Text(node->content)));
      break;
    case XML_ENTITY_REF_NODE: {
      auto* entity = reinterpret_cast<xmlEntityPtr>(node->children);
      if (entity && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entityDepth < kMaxEntityDepth)
        ConvertChildren(entity->children, parent, options, entityDepth + 1);
      break;
    }
    default:
      break;  // document type, declarations: not part of the tree we hand out
  }
}

void ConvertChildren(xmlNodePtr first, KORXMLNode& parent, const KORXMLParseOptions& options, int entityDepth) {
  for (xmlNodePtr node = first; node; node = node->next) ConvertNode(node, parent, options, entityDepth);
}

KORXMLStatus Parse(const std::string& sourceName, std::size_t inputSize, KORXMLDocument& out, const KORXMLParseOptions& options,
                   const std::function<xmlDocPtr(xmlParserCtxtPtr, int)>& read) {
  KORXMLLibxml::Initialise();
  if (KORXMLStatus size = KORXMLLibxml::CheckSize(inputSize, sourceName); !size) return size;
  std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> context(xmlNewParserCtxt(), &xmlFreeParserCtxt);
  if (!context) return KORXMLStatus::Failure({sourceName, 0, 0, "out of memory creating the XML parser"});
  const int flags = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc(read(context.get(), flags), &xmlFreeDoc);
  if (!doc || !context->wellFormed)
    return KORXMLStatus::Failure(KORXMLLibxml::ErrorOf(context.get(), sourceName));

  KORXMLDocument result;
  result.SetVersion(Text(doc->version).empty() ? std::string("1.0") : Text(doc->version));
  result.SetEncoding(Text(doc->encoding).empty() ? std::string("UTF-8") : Text(doc->encoding));
  ConvertChildren(doc->children, result, options, 0);
  if (!result.Root()) return KORXMLStatus::Failure({sourceName, 0, 0, "the document has no root element"});
  out = std::move(result);
  return KORXMLStatus::Ok();
}

}  // namespace

KORXMLStatus KORXMLParser::ParseFile(const std::string& path, KORXMLDocument& out, const KORXMLParseOptions& options) {
  std::string content;
  if (KORXMLStatus read = KORXMLLibxml::ReadWholeFile(path, content); !read) return read;
  return Parse(path, content.size(), out, options, [&](xmlParserCtxtPtr context, int flags) {
    return xmlCtxtReadMemory(context, content.data(), static_cast<int>(content.size()), path.c_str(), nullptr, flags);
  });
}

KORXMLStatus KORXMLParser::ParseMemory(std::string_view text, KORXMLDocument& out, const std::string& sourceName,
                                       const KORXMLParseOptions& options) {
  return Parse(sourceName, text.size(), out, options, [&](xmlParserCtxtPtr context, int flags) {
    return xmlCtxtReadMemory(context, text.data(), static_cast<int>(text.size()),
                             sourceName.empty() ? nullptr : sourceName.c_str(), nullptr, flags);
  });
}
