-- Neovim as a user has it after the install, with nothing set up but init.lua's one line for
-- format on save (run by lsp_test.sh): a refused script with a DOS name shows its diagnostic
-- at once, and LOGON.SLT is formatted as it is written. With MISSING set, braxo cannot be run:
-- two SALT buffers, and what Neovim said goes to messages.got.
local failed = false
local function fail(what)
  io.stderr:write("FAIL: " .. what .. "\n")
  failed = true
end

local function started(name)
  if vim.bo.filetype ~= "tsalt" then fail(name .. ": file type " .. vim.bo.filetype) end
  if not vim.wait(5000, function()
    for _, c in pairs(vim.lsp.buf_get_clients(0)) do
      if c.name == "braxo" and c.initialized then return true end
    end
    return false
  end) then fail(name .. ": no server started") end
end

if os.getenv("MISSING") then
  vim.g.braxo_command = os.getenv("MISSING")
  vim.cmd("edit LOGON.SLT")
  vim.cmd("edit Menu.Slt")
  local f = io.open("messages.got", "w")
  f:write(vim.fn.execute("messages"))
  f:close()
  vim.cmd("qall!")
end

vim.cmd("edit Menu.Slt")
started("Menu.Slt")
vim.wait(5000, function() return #vim.diagnostic.get(0) > 0 end)
local d = vim.diagnostic.get(0)[1]
local f = io.open("menu.got", "w")
if d then f:write((d.lnum + 1) .. " " .. d.message .. "\n") end
f:close()

vim.cmd("edit LOGON.SLT")
started("LOGON.SLT")
vim.cmd("write")
vim.wait(500)
vim.cmd(failed and "cquit!" or "qall!")
