// The client side: starts vork-lsp on standard input and output for the assembly files of
// the workspace and hands it the vork.* settings.
const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

let client;

function settings() {
  const c = vscode.workspace.getConfiguration('vork');
  const s = {};
  if (c.get('cpu')) s.cpu = c.get('cpu');
  if (c.get('main')) s.main = c.get('main');
  for (const key of ['include', 'define', 'opt']) if (c.get(key).length) s[key] = c.get(key);
  return { vork: s };
}

function activate(context) {
  const command = vscode.workspace.getConfiguration('vork').get('serverPath') || 'vork-lsp';
  const server = { command, transport: TransportKind.stdio };
  client = new LanguageClient('vork', 'vork-lsp', { run: server, debug: server }, {
    documentSelector: [{ scheme: 'file', language: 'vork-asm' }],
    initializationOptions: settings(),
    synchronize: { fileEvents: vscode.workspace.createFileSystemWatcher('**/{*.asm,*.a09,*.a68,*.a11,vork.json}') },
  });
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration((e) => {
    if (e.affectsConfiguration('vork') && client) client.sendNotification('workspace/didChangeConfiguration', { settings: settings() });
  }));
  client.start();
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
