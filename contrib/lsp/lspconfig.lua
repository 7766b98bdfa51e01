-- braxo as the language server of SALT scripts in Neovim with nvim-lspconfig: file type tsalt
-- (Neovim gives it to *.slt files), formatted on save. Put this in init.lua.
local configs = require("lspconfig.configs")
if not configs.braxo then
  configs.braxo = {
    default_config = {
      cmd = {"braxo", "--lsp"},
      filetypes = {"tsalt"},
      root_dir = function(fname)
        return require("lspconfig.util").root_pattern("braxo.toml", ".braxo.toml", ".git")(fname) or vim.fn.getcwd()
      end,
      single_file_support = true,
    },
  }
end
require("lspconfig").braxo.setup({
  on_attach = function(_, bufnr)
    vim.api.nvim_create_autocmd("BufWritePre", {
      buffer = bufnr,
      callback = function()
        if vim.lsp.buf.format then
          vim.lsp.buf.format({bufnr = bufnr, name = "braxo", timeout_ms = 2000})
        else
          vim.lsp.buf.formatting_sync(nil, 2000)
        end
      end,
    })
  end,
})
