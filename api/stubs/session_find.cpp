#include "session_find.h"

#include <cstring>

#include "baselib/btknms.h"

const char* session_entry(const session_entries& entries, const char* key) {
  for (const auto& [k, v] : entries)
    if (k == key) return v.c_str();
  return nullptr;
}

int session_name_server_search(const session_entries& pattern, std::vector<session_entries>* found) {
  found->clear();
  btkNMSRecord record(0);
  for (const auto& [key, value] : pattern) record.SetKey(key.c_str(), value.c_str());
  btkNMSList* list = nullptr;
  const int count = btk_nms_query_this_machine(record, &list);
  if (list != nullptr) {
    // The count never exceeds the records read; take what both hold.
    for (int i = 0; i < count && i < list->Count(); ++i) {
      session_entries entries;
      for (const auto& key : {"_Version", "_Datecode", "_Adr1", "_RPC_Peer_address_version",
                              "_RPC_Peer_channel_address_type", "_RPC_number", "_RPC_version", "_RPC_inetaddr",
                              "_RPC_inetaddrlen"}) {
        const char* value = (*list)[i]->GetValue(key);
        if (value != nullptr) entries.emplace_back(key, value);
      }
      found->push_back(std::move(entries));
    }
  }
  btk_nms_list_release(list);
  return found->empty() ? 0 : 1;
}
