#pragma once
// Promodata.Gd: its content as one serialized object graph, and the file.
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/log.h"
#include "engine/services/files.h"
#include "game/common/nrbf/graph_file.h"
#include "game/common/nrbf/schema.h"
#include "game/promo/promo_data.h"

// The bytes the formatter writes, straight from the record.
std::string encodePromo(const PromoDataSrialized& promo);
// Throws nrbf::Error when the bytes are not a promotion file. A null gameLink
// reads as an empty text. Files in the formatter's own layout (any list
// capacity) are read at known places, any other through the generic graph
// reader.
PromoDataSrialized decodePromo(std::string_view bytes);
// That direct reading alone: empty for a file it leaves to the generic reader.
std::optional<PromoDataSrialized> decodePromoDirect(std::string_view bytes);
// The same through a generic object graph; the two must agree everywhere.
std::string encodePromoGraph(const PromoDataSrialized& promo);
PromoDataSrialized decodePromoGraph(std::string_view bytes);
const nrbf::Schema& promoSchema();

struct PromoLoad {
  using Status = nrbf::LoadStatus;
  Status status = Status::Missing;
  PromoDataSrialized promo;
  std::string error;
  std::string keptAs;  // where an unreadable file was moved
};

// Same rules as the profile's file: crash-safe saves, unreadable files kept aside.
class PromoFile {
 public:
  explicit PromoFile(kv::Log& log);
  PromoLoad load(const std::string& path);
  kv::FileResult save(const std::string& path, const PromoDataSrialized& promo);

 private:
  nrbf::GraphFile file_;
};
