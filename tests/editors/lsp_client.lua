-- Neovim's own client against braxo --lsp (run by lsp_test.sh in a folder of fixtures).
local braxo = os.getenv("BRAXO")
local failed = false
local function fail(what)
  io.stderr:write("FAIL: " .. what .. "\n")
  failed = true
end

local function attach(name, enc)
  vim.cmd("edit! " .. (enc and ("++enc=" .. enc .. " ") or "") .. name)
  local id = vim.lsp.start_client({cmd = {braxo, "--lsp"}, name = "braxo", root_dir = vim.fn.getcwd()})
  vim.lsp.buf_attach_client(0, id)
  if not vim.wait(5000, function()
    local c = vim.lsp.get_client_by_id(id)
    return c ~= nil and c.initialized
  end) then fail(name .. ": the server did not start") end
  return id
end

local function done(id)
  vim.cmd("write")
  vim.lsp.stop_client(id)
end

for _, case in ipairs({{"crlf.slt"}, {"lf.slt"}, {"cp437.slt", "cp437"}}) do
  local id = attach(case[1], case[2])
  vim.lsp.buf.formatting_sync(nil, 5000)
  done(id)
end

-- Lines 3 and 4 only; the client sends the range and applies the edit when it comes.
do
  local id = attach("range.slt")
  local tick = vim.api.nvim_buf_get_changedtick(0)
  local last = vim.api.nvim_buf_get_lines(0, 3, 4, false)[1]
  vim.lsp.buf.range_formatting({}, {3, 0}, {4, #last})
  if not vim.wait(5000, function() return vim.api.nvim_buf_get_changedtick(0) ~= tick end) then
    fail("range.slt: no edit came")
  end
  done(id)
end

-- A refused script: its diagnostic on line 3, and formatting leaves the buffer alone.
do
  local id = attach("refused.slt")
  vim.wait(5000, function() return #vim.diagnostic.get(0) > 0 end)
  local d = vim.diagnostic.get(0)[1]
  local f = io.open("diagnostic.got", "w")
  if d then f:write((d.lnum + 1) .. " " .. d.message .. "\n") end
  f:close()
  vim.lsp.buf.formatting_sync(nil, 5000)
  if vim.bo.modified then fail("refused.slt: the buffer was changed") end
  done(id)
end

vim.wait(500)
vim.cmd(failed and "cquit!" or "qall!")
