#include "extensions.hpp"

#include <gtest/gtest.h>

#include <string>

namespace stylvane {
namespace {

// The switched-on names in declaration order, as one text.
std::string switched_on(const Extensions& extensions) {
  static constexpr std::pair<Extension, const char*> ALL[] = {
      {Extension::CHARACTERS, "characters"},
      {Extension::HATCHES, "hatches"},
      {Extension::PICTURES, "pictures"},
      {Extension::OFFSETS, "offsets"},
      {Extension::SCALES, "scales"},
      {Extension::LABELS, "labels"},
      {Extension::FILTERS, "filters"},
      {Extension::WORKSPACES, "workspaces"},
      {Extension::ROTATION, "rotation"},
      {Extension::HALOS, "halos"},
      {Extension::DEFAULTS, "defaults"},
      {Extension::MARKERS, "markers"},
      {Extension::KEYS, "keys"},
      {Extension::DATASETS, "datasets"},
      {Extension::PACKAGES, "packages"},
      {Extension::REPORT, "report"},
  };
  std::string out;
  for (const auto& [extension, name] : ALL) {
    if (extensions.has(extension)) out += std::string(out.empty() ? "" : ",") + name;
  }
  return out;
}

TEST(Extensions, ReadsAllOrAListOfNames) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {" , ,", ""},
      {"labels", "labels"},
      {" hatches ,characters,,hatches", "characters,hatches"},
      {"keys, markers", "markers,keys"},
      {"packages,keys", "keys,packages"},
      {"report,hatches", "hatches,report"},
      {"all",
       "characters,hatches,pictures,offsets,scales,labels,filters,workspaces,rotation,halos,"
       "defaults,markers,keys,datasets,packages,report"},
      {"scales,all",
       "characters,hatches,pictures,offsets,scales,labels,filters,workspaces,rotation,halos,"
       "defaults,markers,keys,datasets,packages,report"},
  };
  for (const auto& [list, expected] : cases) {
    SCOPED_TRACE(list);
    Extensions extensions = Extensions::parse(list);
    EXPECT_EQ(switched_on(extensions), expected);
    EXPECT_EQ(extensions.empty(), expected.empty());
    std::string names;
    for (std::string_view name : extensions.names()) {
      names += std::string(names.empty() ? "" : ",") + std::string(name);
    }
    EXPECT_EQ(names, expected);
  }
}

TEST(Extensions, AnUnknownNameIsNamed) {
  for (const std::string list : {"label", "labels,Hatches", "ALL", "all,x y"}) {
    SCOPED_TRACE(list);
    try {
      Extensions::parse(list);
      ADD_FAILURE() << "accepted";
    } catch (const UnknownExtension& error) {
      const std::string text = error.what();
      const std::string name = list == "labels,Hatches" ? "Hatches"
                               : list == "all,x y"      ? "x y"
                                                        : list;
      EXPECT_TRUE(text.starts_with("unknown extension in STYLVANE_EXTENSIONS: " + name + " ("))
          << text;
    }
  }
}

}  // namespace
}  // namespace stylvane
